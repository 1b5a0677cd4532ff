// command_line_text_test.cpp: the process entry's readers of the command
// line, as tables: the window handle's decimal digits and the argument text
// behind the program's path. They need nothing but the text, so they run on
// both targets.
#include <gtest/gtest.h>

#include <windows.h>

#include "shell/shell_entry.h"

namespace {

// [SECTION] Handle reading

struct HandleCase {
  const char* text;
  DWORD value;
};

const HandleCase kHandleCases[] = {
    {"", 0},
    {"0", 0},
    {"7", 7},
    {"007", 7},
    {"123456", 123456},
    {"4294967295", 4294967295u},
    {"4294967296", 0},      // 2^32 wraps to nothing
    {"4294967297", 1},      // eleven digits, modulo 2^32
    {"42949672970", 10},
    {"12:34", 12},          // stops at the first other byte
    {"42 7", 42},
    {"9a", 9},
    {" 5", 0},              // no blanks skipped
    {"\t5", 0},
    {"-5", 0},              // no sign
    {"+5", 0},
    {"0x1F", 0},            // no hexadecimal
};

TEST(ParseWindowHandle, ReadsDecimalDigitsUnsignedAndWrapping) {
  for (const HandleCase& c : kHandleCases) EXPECT_EQ(ParseWindowHandle(c.text), c.value) << '"' << c.text << '"';
}

// [SECTION] Argument text

struct ArgumentCase {
  const char* commandLine;
  const char* arguments;
};

const ArgumentCase kArgumentCases[] = {
    {"quorvellan.scr /s", "/s"},
    {"quorvellan.scr", ""},
    {"quorvellan.scr\t/s", "/s"},                          // a tab between path and arguments
    {"quorvellan.scr \t \x01\x1f /c:5", "/c:5"},           // every code from 1 to 32
    {"C:\\Saver\\q\xe9.scr /p 5", "/p 5"},                  // bytes above 127 belong to the path
    {"\"C:\\Program Files\\q.scr\" /s", "/s"},             // the quoted path is skipped whole
    {"\"C:\\Program Files\\q.scr\"/s", "/s"},              // up to and including its quote
    {"\"C:\\Program Files\\q.scr\"", ""},
    {"\"\" /l 9", "/l 9"},
    {"\"C:\\Program Files\\q.scr /s", ""},                 // an unterminated quote swallows the line
    {"C:\\Program Files\\q.scr /s", "Files\\q.scr /s"},    // unquoted, the path ends at the blank
    {"q.scr /s  x ", "/s  x "},                            // the rest is left as it is
};

TEST(ArgumentText, SkipsThePathAndTheSeparatorsBehindIt) {
  for (const ArgumentCase& c : kArgumentCases)
    EXPECT_STREQ(ArgumentText(c.commandLine), c.arguments) << '"' << c.commandLine << '"';
}

}  // namespace
