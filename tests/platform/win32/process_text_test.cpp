// process_text_test.cpp: CharNextA over the host's UTF-8 code page,
// lstrcmpiA, and FormatMessageA's texts for the error codes the host's
// services give.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win32/system_errors.h"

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

constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// FormatMessageA's text for `code`, or "(none)".
std::string SystemText(DWORD code, DWORD flags = kFromSystem, DWORD size = 512) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(flags, nullptr, code, 0, buffer, size, nullptr);
  if (length == 0) return "(none)";
  EXPECT_EQ(length, std::strlen(buffer));
  return buffer;
}

TEST(FormatMessageA, GivesAnErrorTheSystemsTextForTheErrnoBehindIt) {
  // Every errno a service of ours turns into a code, and one (EXDEV) it has no code for.
  const int errnos[] = {ENOENT, ENOTDIR, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EFBIG, ENOMEM, EMFILE,
                        ENFILE, ENAMETOOLONG, ELOOP, EISDIR, EEXIST, EBUSY, EIO, EXDEV};
  for (int error : errnos) {
    SCOPED_TRACE(std::strerror(error));
    const LONG code = Win32ErrorOfErrno(error);
    EXPECT_NE(code, ERROR_SUCCESS);
    const std::string text = SystemText(DWORD(code));
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // as the system's texts end
    // The code's own errno's text (one of the errnos sharing it), or a text of ours.
    const int behind = ErrnoOfWin32Error(code);
    if (behind != 0) {
      EXPECT_EQ(text, std::string(std::strerror(behind)) + "\r\n");
      EXPECT_EQ(Win32ErrorOfErrno(behind), code);
    }
  }
  // Distinct errnos a user must tell apart get distinct codes.
  const int apart[] = {EACCES, EROFS, ENOSPC, EFBIG, ELOOP, EISDIR, ENOTDIR};
  for (int a : apart) {
    for (int b : apart) {
      if (a != b) {
        EXPECT_NE(Win32ErrorOfErrno(a), Win32ErrorOfErrno(b)) << std::strerror(a) << ", " << std::strerror(b);
      }
    }
  }
}

TEST(FormatMessageA, AnswersWhatItCannotDoWithNothing) {
  const std::string disk = std::strerror(ENOSPC);
  struct Case {
    const char* what;
    DWORD code;
    DWORD flags;
    DWORD size;
    std::string expected;
  } cases[] = {
      {"the disk is full", ERROR_DISK_FULL, kFromSystem, 512, disk + "\r\n"},
      {"without IGNORE_INSERTS: no text has inserts", ERROR_DISK_FULL, FORMAT_MESSAGE_FROM_SYSTEM, 512, disk + "\r\n"},
      {"a width: no line break", ERROR_DISK_FULL, kFromSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, 512, disk},
      {"a buffer just large enough", ERROR_DISK_FULL, kFromSystem, DWORD(disk.size() + 3), disk + "\r\n"},
      {"a buffer one too small", ERROR_DISK_FULL, kFromSystem, DWORD(disk.size() + 2), "(none)"},
      {"a code no service gives", 0x4242, kFromSystem, 512, "(none)"},
      {"a result code, not an error code", DWORD(E_FAIL), kFromSystem, 512, "(none)"},
      {"not from the system", ERROR_DISK_FULL, FORMAT_MESSAGE_FROM_STRING, 512, "(none)"},
      {"an allocated buffer", ERROR_DISK_FULL, kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, 512, "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemText(c.code, c.flags, c.size), c.expected) << c.what;
  // A code of our own reason has a text of ours.
  EXPECT_NE(SystemText(ERROR_REGISTRY_IO_FAILED), "(none)");
}

}  // namespace
