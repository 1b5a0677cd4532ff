// process_text_test.cpp: CharNextA over the host's UTF-8 code page and
// lstrcmpiA.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(CharNextA, StepsOverOneWholeCharacter) {
  struct Case {
    const char* text;
    int step;
  } cases[] = {
      {"a", 1},
      {"/s", 1},
      {"\xC3\xA9x", 2},          // é
      {"\xDF\xBF", 2},           // U+07FF, the last two-byte one
      {"\xE2\x82\xAC", 3},       // €
      {"\xE0\xA0\x80", 3},       // U+0800, the first three-byte one
      {"\xED\x9F\xBF", 3},       // U+D7FF, just below the surrogates
      {"\xEF\xBF\xBD", 3},       // U+FFFD
      {"\xF0\x9F\x98\x80", 4},   // 😀
      {"\xF4\x8F\xBF\xBF", 4},   // U+10FFFF, the last there is
      // Not a well-formed sequence: one byte, so the text can still be walked.
      {"\x80x", 1},              // stray continuation
      {"\xBF", 1},
      {"\xC0\x80", 1},           // overlong NUL
      {"\xC1\xBF", 1},           // overlong
      {"\xE0\x9F\xBF", 1},       // overlong three-byte
      {"\xF0\x8F\xBF\xBF", 1},   // overlong four-byte
      {"\xED\xA0\x80", 1},       // surrogate
      {"\xF4\x90\x80\x80", 1},   // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 1},
      {"\xFF", 1},
      {"\xC3x", 1},              // cut short by a plain byte
      {"\xE2\x82", 1},           // cut short by the end: the 0 is not stepped over
      {"\xF0\x9F\x98", 1},
      {"\xC3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(CharNextA(c.text), c.text + c.step);
  }
}

TEST(CharNextA, StaysAtTheEnd) {
  const char text[] = "\xC3\xA9";
  EXPECT_EQ(CharNextA(text + 2), text + 2);
  EXPECT_EQ(CharNextA(CharNextA(CharNextA(text))), text + 2);
}

TEST(LstrcmpiA, ComparesWithoutCase) {
  struct Case {
    LPCSTR first;
    LPCSTR second;
    int sign;
  } cases[] = {
      {"IMM32.DLL", "imm32.dll", 0},
      {"/S", "/s", 0},
      {"", "", 0},
      {"abc", "ABD", -1},
      {"ABD", "abc", 1},
      {"ab", "ABC", -1},   // a prefix sorts first
      {"abc", "AB", 1},
      {"", "a", -1},
      {"a[", "AZ", -1},    // '[' before a letter, as on Windows: folding to upper case would put it after 'Z'
      {"\xC3\xA9", "e", 1},
      {nullptr, nullptr, 0},
      {nullptr, "", -1},
      {"", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.first ? c.first : "null") << " vs " << (c.second ? c.second : "null"));
    const int result = lstrcmpiA(c.first, c.second);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
}

}  // namespace
