// launcher_arguments.cpp: the window id and the launcher's argument grammar.
#include "launcher_arguments.h"

#include <string>

namespace {

// X11 resource ids have their top three bits clear (the core protocol): a
// number above this names no window, and the saver would take it for none.
constexpr std::uint64_t kLargestId = 0x1FFFFFFFu;

// Letters give -1 in base 10, so "1f" without its 0x is refused.
int DigitValue(char c, unsigned base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsRootOption(std::string_view argument) { return argument == "-root" || argument == "--root"; }
bool IsWindowIdOption(std::string_view argument) { return argument == "-window-id" || argument == "--window-id"; }

LauncherRequest Refused(std::string problem) { return {0, std::move(problem)}; }

std::string NotAnId(std::string_view where, std::string_view text) {
  return std::string(where) + " '" + std::string(text) +
         "' is not an X11 window id (0x and hexadecimal digits, or decimal; 1 to 0x1fffffff)";
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  unsigned base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    // Decimal 4294967296 arrives here as 429496729 * 10 + 6, one above kLargestId, and is refused.
    // Leading zeros cost nothing, since the value is limited and not the length.
    value = value * base + unsigned(digit);
    if (value > kLargestId) return std::nullopt;  // checked every digit, so the sum cannot wrap
  }
  // "0", "000" and "0x0" end here: 0 in LauncherRequest means there is no window.
  if (value == 0) return std::nullopt;
  return std::uint32_t(value);
}

LauncherRequest ParseLauncherArguments(int argc, const char* const* argv, const char* environmentWindow) {
  std::optional<std::uint32_t> named;  // from --window-id
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (IsRootOption(argument)) continue;  // the daemon's window: the same as no argument
    if (IsWindowIdOption(argument)) {
      if (i + 1 == argc) return Refused(std::string(argument) + " needs a window id (" + LauncherUsage + ")");
      // Takes the next argument whatever it looks like: in "--window-id --root", "--root" is
      // refused as an id.
      const std::string_view value = argv[++i];
      named = ParseWindowId(value);
      if (!named) return Refused(NotAnId(argument, value));
      continue;
    }
    return Refused("unknown argument '" + std::string(argument) + "' (" + LauncherUsage + ")");
  }
  // Returns before the environment is parsed, so a malformed XSCREENSAVER_WINDOW cannot spoil an
  // explicit id.
  if (named) return {*named, {}};
  // An empty value counts as unset.
  if (!environmentWindow || !*environmentWindow)
    return Refused("XSCREENSAVER_WINDOW is not set, so there is no window to draw into: run from XScreenSaver, or name one (" +
                   std::string(LauncherUsage) + ")");
  const std::optional<std::uint32_t> inherited = ParseWindowId(environmentWindow);
  if (!inherited) return Refused(NotAnId("XSCREENSAVER_WINDOW", environmentWindow));
  return {*inherited, {}};
}
