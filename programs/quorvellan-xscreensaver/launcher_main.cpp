// launcher_main.cpp: quorvellan-xscreensaver [--root | --window-id ID]: the
// saver, started by XScreenSaver, drawing into the daemon's window.
//
// The launcher replaces itself with `quorvellan /p <decimal id>` (execv, the
// same process), so the daemon's SIGTERM and its low priority reach the saver
// itself, and the saver's preview mode does the rest: it draws as a child of
// that window, takes no input, and ends when the window goes or on SIGTERM.
// Exit status 2 for a missing or malformed window, 127 when the saver cannot
// be run; otherwise the saver's own.
//
// quorvellan-xscreensaver --add-to-xscreensaver: puts this launcher in the
// user's ~/.xscreensaver list instead (add_to_xscreensaver.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "add_to_xscreensaver.h"
#include "launcher_arguments.h"
#include "saver_location.h"

#ifndef QUORVELLAN_SAVER_FROM_LAUNCHER
#error "QUORVELLAN_SAVER_FROM_LAUNCHER: the saver's path relative to the launcher's folder"
#endif

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kAddOption) == 0) {
    std::string error;
    const std::string own = OwnProgramPath(error);
    if (own.empty()) {
      std::fprintf(stderr, "quorvellan-xscreensaver: %s\n", error.c_str());
      return 1;
    }
    return AddToXScreenSaver(own);
  }
  const LauncherRequest request = ParseLauncherArguments(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  if (!request.problem.empty()) {
    std::fprintf(stderr, "quorvellan-xscreensaver: %s\n", request.problem.c_str());
    return 2;
  }
  std::string error;
  const std::string own = OwnProgramPath(error);
  if (own.empty()) {
    std::fprintf(stderr, "quorvellan-xscreensaver: %s\n", error.c_str());
    return 127;
  }
  const std::string saver = SaverBesideLauncher(own, QUORVELLAN_SAVER_FROM_LAUNCHER);
  std::string program = "quorvellan";
  std::string mode = "/p";
  std::string window = std::to_string(request.window);
  char* const saverArguments[] = {program.data(), mode.data(), window.data(), nullptr};
  execv(saver.c_str(), saverArguments);
  std::fprintf(stderr, "quorvellan-xscreensaver: cannot run %s: %s\n", saver.c_str(), std::strerror(errno));
  return 127;
}
