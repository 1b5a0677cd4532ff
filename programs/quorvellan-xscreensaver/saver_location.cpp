// saver_location.cpp: the saver's path from the launcher's.
#include "saver_location.h"

#include <filesystem>
#include <system_error>

std::string SaverBesideLauncher(std::string_view launcherPath, std::string_view saverFromLauncherDir) {
  const std::filesystem::path launcher{std::string(launcherPath)};
  return (launcher.parent_path() / std::string(saverFromLauncherDir)).lexically_normal().string();
}

std::string OwnProgramPath(std::string& error) {
  std::error_code failure;
  // The kernel's link names the file that was executed, symbolic links
  // already resolved, so a link to the launcher elsewhere still finds the
  // saver of its own installation.
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot read /proc/self/exe: " + failure.message();
    return {};
  }
  return own.string();
}
