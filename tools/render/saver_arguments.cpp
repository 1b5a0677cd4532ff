// saver_arguments.cpp: the session options of the headless tools; see
// saver_arguments.h.
#include "saver_arguments.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "arena/arena.h"

namespace {

// Splits at the first 'x': "640x480" gives 640 and 480, while "640x480x16" fails because "480x16"
// is not a whole number. Both sides are parsed into locals, so a bad height leaves the caller's
// width untouched too.
bool ParseSize(std::string_view text, DWORD& width, DWORD& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), kMinSaverSide, kMaxSaverSide, w) ||
      !ParseNumber(text.substr(x + 1), kMinSaverSide, kMaxSaverSide, h))
    return false;
  width = static_cast<DWORD>(w);
  height = static_cast<DWORD>(h);
  return true;
}

}  // namespace

bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int parsed = 0;
  // from_chars skips no leading space and takes no '+', and it reports overflow as an error. It
  // stops quietly at the first non-digit, so "12a" is caught only by comparing end with the end of
  // the text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

int Refuse(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s (see --help)\n", program, message.c_str());
  return 2;
}

SaverOption ReadSaverOption(const char* program, SizeOption size, int argc, char** argv, int& i,
                            HeadlessSaverConfig& saver) {
  const std::string_view option = argv[i];
  if (option == "--software") {
    saver.softwareOnly = true;
    return SaverOption::Read;
  }
  // Leaves i where it is, so the caller can test the same word against its own options.
  if (option != "--balls" && option != "--view" && (option != "--size" || size != SizeOption::Accepted))
    return SaverOption::NotOne;
  // Refuse's 2 is dropped here; the callers return it themselves on Refused.
  const auto refused = [program](const std::string& message) {
    Refuse(program, message);
    return SaverOption::Refused;
  };
  if (i + 1 >= argc) return refused(std::string(option) + " needs a value");
  // Moves the caller's i onto the value, so its loop's ++i goes on to the next option.
  const std::string_view value = argv[++i];
  const std::string quoted = std::string("'").append(value).append("'");
  if (option == "--size") {
    if (!ParseSize(value, saver.width, saver.height))
      return refused("--size " + quoted + " is not WxH with both sides in 16..8192");
  } else if (option == "--balls") {
    // The 500 in the message is fixed text and must follow any change to MaxBalls.
    if (!ParseNumber(value, 0, MaxBalls, saver.ballCount))
      return refused("--balls " + quoted + " is not a whole number in 0..500");
  } else {  // --view
    if (value == "static") {
      saver.staticView = true;
    } else if (value == "panning") {
      saver.staticView = false;
    } else {
      return refused("--view " + quoted + " is neither 'static' nor 'panning'");
    }
  }
  return SaverOption::Read;
}
