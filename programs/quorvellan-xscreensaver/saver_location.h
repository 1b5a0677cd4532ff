// saver_location.h: where the saver program lies, seen from the launcher.
// The install layout fixes it (bin/quorvellan from libexec/xscreensaver/),
// so it is found from the launcher's own file, never through $PATH, where
// another program of that name could stand first.
#pragma once

#include <string>
#include <string_view>

// The path `saverFromLauncherDir` (relative, for example "../../bin/quorvellan")
// taken from the folder that holds `launcherPath`, without "." and ".." steps.
std::string SaverBesideLauncher(std::string_view launcherPath, std::string_view saverFromLauncherDir);

// The launcher's own file (/proc/self/exe), empty with `error` set when the
// system does not tell it.
std::string OwnProgramPath(std::string& error);
