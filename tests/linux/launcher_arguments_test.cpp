// The XScreenSaver launcher: the window id it accepts, where the window comes
// from (--window-id, --root, XSCREENSAVER_WINDOW), and where it finds the saver.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher_arguments.h"
#include "saver_location.h"

namespace {

struct IdCase {
  const char* text;
  std::optional<std::uint32_t> id;
};

TEST(WindowId, AcceptsHexadecimalWithPrefixAndDecimalUpTo29Bits) {
  const IdCase cases[] = {
      {"0x600008", 0x600008u},
      {"0X400EE5", 0x400EE5u},           // XScreenSaver writes upper-case digits
      {"0xAbCdEf", 0xABCDEFu},
      {"6291464", 6291464u},
      {"007", 7u},
      {"1", 1u},
      {"1293", 1293u},                   // a root window
      {"0x40001", 0x40001u},             // a client's window on a server of 1024 clients or more
      {"0xfffff", 0xFFFFFu},
      {"0x1fffffff", 0x1FFFFFFFu},       // the largest X11 id
      {"536870911", 0x1FFFFFFFu},
      {"0x000000000000000001", 1u},      // leading zeros are not digits of value
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWindowId(c.text), c.id);
  }
}

TEST(WindowId, RefusesEmptyZeroJunkAndOverflow) {
  const char* const refused[] = {
      "", "0x", "0X", "x10",
      "0", "0x0", "0000", "0x00000000",  // no window has the id 0
      "0x20000000", "536870912",         // one past the X11 ids: their top three bits are clear
      "0x40000201", "0x80000000", "0xffffffff", "4294967295",
      "4294967296", "0x100000000",       // one past 32 bits
      "18446744073709551617",            // 2^64 + 1: wraps to 1 in 64 bits if unchecked
      "0x10000000000000001",             // the same in hexadecimal
      "99999999999999999999999999",
      "-1", "+1", " 1", "1 ", "1\n", "0x 1",
      "12a", "0x1g", "0x-1", "0b101", "1e3", "1.0", "0xfe\xff",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(std::string("[") + text + "]");
    EXPECT_EQ(ParseWindowId(text), std::nullopt);
  }
}

struct ArgumentCase {
  std::vector<const char*> args;  // without the program name
  const char* environment;        // XSCREENSAVER_WINDOW, null when not set
  std::uint32_t window;           // 0: refused
  const char* problem;            // a part of the refusal's text; null when accepted
};

TEST(LauncherArguments, TakesTheWindowFromTheOptionOrTheDaemonsEnvironment) {
  const ArgumentCase cases[] = {
      // The daemon: the environment, with --root or with nothing.
      {{}, "0x600008", 0x600008u, nullptr},
      {{"-root"}, "0x600008", 0x600008u, nullptr},
      {{"--root"}, "6291464", 6291464u, nullptr},
      {{"--root", "-root"}, "0x1", 1u, nullptr},
      // A settings front end: the named window, over --root and the environment, in any order.
      {{"--window-id", "0x400EE5"}, nullptr, 0x400EE5u, nullptr},
      {{"-window-id", "4198117"}, nullptr, 4198117u, nullptr},
      {{"--root", "--window-id", "0x10"}, "0x20", 0x10u, nullptr},
      {{"--window-id", "0x10", "--root"}, "0x20", 0x10u, nullptr},
      {{"--window-id", "0x10", "-window-id", "0x11"}, nullptr, 0x11u, nullptr},
      {{"--window-id", "0x10"}, "not an id", 0x10u, nullptr},  // the environment is not read then
      // Small ids: the root window, a window on a server of many clients.
      {{"--root"}, "0x50D", 0x50Du, nullptr},
      {{"--window-id", "0x40001"}, nullptr, 0x40001u, nullptr},
      // No window.
      {{}, nullptr, 0, "XSCREENSAVER_WINDOW is not set"},
      {{"--root"}, "", 0, "XSCREENSAVER_WINDOW is not set"},
      {{"--root"}, "0xzz", 0, "XSCREENSAVER_WINDOW '0xzz' is not an X11 window id"},
      {{}, "0", 0, "XSCREENSAVER_WINDOW '0' is not an X11 window id"},
      {{"--window-id"}, "0x20", 0, "--window-id needs a window id"},
      {{"-window-id"}, nullptr, 0, "-window-id needs a window id"},
      {{"--window-id", ""}, nullptr, 0, "--window-id '' is not an X11 window id"},
      {{"--window-id", "0"}, "0x20", 0, "--window-id '0' is not an X11 window id"},
      {{"--window-id", "0x100000000"}, nullptr, 0, "--window-id '0x100000000' is not"},
      {{"--window-id", "0x20000000"}, nullptr, 0, "--window-id '0x20000000' is not"},
      {{"--root"}, "0xFFFFFFFF", 0, "XSCREENSAVER_WINDOW '0xFFFFFFFF' is not"},
      {{"--window-id", "--root"}, "0x20", 0, "--window-id '--root' is not"},
      {{"--window-id", "0x10", "--window-id", "junk"}, nullptr, 0, "--window-id 'junk' is not"},
      // Anything else, so that a mistyped option does not draw somewhere.
      {{"--window-id=0x10"}, "0x20", 0, "unknown argument '--window-id=0x10'"},
      {{"root"}, "0x20", 0, "unknown argument 'root'"},
      {{"--Root"}, "0x20", 0, "unknown argument '--Root'"},
      {{"-window"}, "0x20", 0, "unknown argument '-window'"},
      {{""}, "0x20", 0, "unknown argument ''"},
      {{"--window-id", "0x10", "0x11"}, nullptr, 0, "unknown argument '0x11'"},
  };
  for (const ArgumentCase& c : cases) {
    std::vector<const char*> argv = {"quorvellan-xscreensaver"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    SCOPED_TRACE(shown + " XSCREENSAVER_WINDOW=" + (c.environment ? c.environment : "(unset)"));
    const LauncherRequest request = ParseLauncherArguments(int(argv.size()), argv.data(), c.environment);
    EXPECT_EQ(request.window, c.window);
    if (c.problem) {
      EXPECT_NE(request.problem.find(c.problem), std::string::npos) << request.problem;
      EXPECT_EQ(request.problem.find('\n'), std::string::npos) << "not one line: " << request.problem;
    } else {
      EXPECT_EQ(request.problem, "");
    }
  }
}

TEST(SaverLocation, IsTheInstalledSaverOfTheLaunchersOwnPrefix) {
  EXPECT_EQ(SaverBesideLauncher("/usr/libexec/xscreensaver/quorvellan-xscreensaver", "../../bin/quorvellan"),
            "/usr/bin/quorvellan");
  EXPECT_EQ(SaverBesideLauncher("/tmp/prefix/libexec/xscreensaver/quorvellan-xscreensaver", "../../bin/quorvellan"),
            "/tmp/prefix/bin/quorvellan");
  // A launcher file replaced while it runs: the kernel's link gets a suffix.
  EXPECT_EQ(SaverBesideLauncher("/usr/libexec/xscreensaver/quorvellan-xscreensaver (deleted)", "../../bin/quorvellan"),
            "/usr/bin/quorvellan");
}

TEST(SaverLocation, OwnProgramIsThisRunningFile) {
  std::string error;
  const std::filesystem::path own = OwnProgramPath(error);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(own.is_absolute()) << own;
  EXPECT_EQ(own.filename(), "xscreensaver_launcher_tests");
  EXPECT_TRUE(std::filesystem::is_regular_file(own)) << own;
}

}  // namespace
