// launcher_arguments.h: how XScreenSaver names the window a saver draws into,
// read strictly. The daemon sets XSCREENSAVER_WINDOW (hexadecimal, 0x...) and
// runs the command from the user's programs: list, often with --root, which
// means that same window; a settings front end may name one with
// --window-id ID instead. Both dash forms are read. The saver itself knows
// only its own command line, which takes the window in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LauncherRequest {
  std::uint32_t window;  // the X11 window to draw into; 0 when `problem` says why there is none
  std::string problem;   // one line for the user (without the program name), empty when `window` is set
};

inline constexpr const char* LauncherUsage = "usage: quorvellan-xscreensaver [--root | --window-id ID | --add-to-xscreensaver]";

// An X11 window id: "0x" or "0X" and hexadecimal digits, or decimal digits,
// nothing else (no sign, no blanks); 1 to 0x1fffffff, as X11 ids are (29 bits).
// Small ids are windows too: the root window's, and every client's on a
// server that takes 1024 clients or more.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// Reads the launcher's arguments (argv[0] is the program) with the value of
// XSCREENSAVER_WINDOW (null when it is not set). An explicit --window-id wins
// over --root and over the environment, and a later one over an earlier one;
// without it the window comes from XSCREENSAVER_WINDOW. Unknown arguments
// are refused, so a mistyped option is not taken for "draw into the daemon's
// window".
LauncherRequest ParseLauncherArguments(int argc, const char* const* argv, const char* environmentWindow);
