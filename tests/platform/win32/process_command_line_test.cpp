// process_command_line_test.cpp: GetCommandLineA joins the arguments so that
// the Windows splitting rules give the same argv back. The splitter below is
// written from those rules (the MSVCRT's), not from the joiner.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "process_child.h"
#include "win32/process_test_hooks.h"

namespace {

// The MSVCRT rules: the program name runs to the first blank outside quotes,
// quotes only toggle and backslashes are plain. After it, arguments are split
// at blanks and tabs outside quotes; 2n backslashes before a quote give n and
// the quote toggles, 2n+1 give n and a literal quote; other backslashes are
// plain.
std::vector<std::string> SplitAsWindows(const std::string& line) {
  std::vector<std::string> argv;
  std::size_t i = 0;
  std::string name;
  for (bool quoted = false; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      name += line[i];
  }
  argv.push_back(name);
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string argument;
    for (bool quoted = false; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'));) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1)
          argument += '"';
        else
          quoted = !quoted;
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) argument += line[i++];
      }
    }
    argv.push_back(argument);
  }
  return argv;
}

TEST(CommandLine, QuotesArgumentsSoWindowsSplitsThemBack) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  } cases[] = {
      {{"saver.scr"}, "saver.scr"},
      {{"saver.scr", "/s"}, "saver.scr /s"},
      {{"saver.scr", "/p", "12345"}, "saver.scr /p 12345"},
      {{"/opt/my savers/saver.scr", "/c:77"}, "\"/opt/my savers/saver.scr\" /c:77"},
      // argv[0]: only blanks call for quotes; its backslashes are plain, even the last.
      {{"C:\\Savers\\a b\\", "/s"}, "\"C:\\Savers\\a b\\\" /s"},
      {{"C:\\Savers\\saver.scr"}, "C:\\Savers\\saver.scr"},
      {{""}, "\"\""},
      {{"saver", ""}, "saver \"\""},
      {{"saver", "two words", "tab\there"}, "saver \"two words\" \"tab\there\""},
      {{"saver", "say \"hi\""}, "saver \"say \\\"hi\\\"\""},
      {{"saver", "a\"b"}, "saver a\\\"b"},
      {{"saver", "a\\\"b"}, "saver a\\\\\\\"b"},
      {{"saver", "a\\\\\"b"}, "saver a\\\\\\\\\\\"b"},
      {{"saver", "dir\\"}, "saver dir\\"},
      {{"saver", "my dir\\"}, "saver \"my dir\\\\\""},
      {{"saver", "my dir\\\\"}, "saver \"my dir\\\\\\\\\""},
      {{"saver", "a\\b c\\d"}, "saver \"a\\b c\\d\""},
      {{"saver", "\"", "\\"}, "saver \\\" \\"},
      {{"saver", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"}, "saver \"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetHostCommandLine(c.argv);
    const std::string line = GetCommandLineA();
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(SplitAsWindows(line), std::vector<std::string>(c.argv.begin(), c.argv.end()));
  }
  ResetHostCommandLine();
}

TEST(CommandLine, QuotesTheArgumentsTheProcessWasStartedWith) {
  const std::vector<std::string> argv = {QUORVELLAN_COMMAND_LINE_PROBE, "/p", "has blank", "", "q\"uote", "tail\\",
                                         "blank tail\\"};
  const ChildEnd end = RunInChild([&] {
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
  });
  ASSERT_TRUE(end.exited) << end.err;
  ASSERT_EQ(end.exitCode, 0) << end.err;
  EXPECT_EQ(SplitAsWindows(end.out), argv) << end.out;
}

TEST(CommandLine, GivesTheSameTextEachTime) {
  ResetHostCommandLine();
  const LPSTR first = GetCommandLineA();
  EXPECT_EQ(GetCommandLineA(), first);
  // This process was started by CTest or by hand; either way argv[0] names this program.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string name = SplitAsWindows(first).front();
  EXPECT_EQ(name.substr(name.rfind('/') + 1), std::string(self).substr(std::string(self).rfind('/') + 1));
}

}  // namespace
