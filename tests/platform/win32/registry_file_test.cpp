// registry_file_test.cpp: the REGEDIT4 text of the store: the exact text the
// saver's store becomes, every kind of value coming back byte for byte, what
// the registry editor writes being read, and damaged or foreign text refused.
#include <gtest/gtest.h>

#include <windows.h>

#include "win32/registry_file.h"

// GoogleTest calls this to show a RegistryKey in a failed comparison, and finds it by argument
// type, so it stands outside the unnamed namespace. The tests build a tree with KeyAt and
// SetRegistryValue, turn it into text with FormatRegistryText, read it back with ParseRegistryText
// into a fresh root and compare the two trees as wholes. Fixed texts check each direction alone,
// so that a mistake shared by writer and reader cannot hide in the round trip.
void PrintTo(const RegistryKey& root, std::ostream* out) { *out << "\n" << FormatRegistryText(root); }

namespace {

// Finds or makes the key, along with the keys above it, so calling it twice with one path gives
// the same key. A path that does not parse is reported, but the test goes on.
RegistryKey& KeyAt(RegistryKey& root, const char* path) {
  RegistryPath elements;
  EXPECT_EQ(ParseRegistryPath(path, elements), ERROR_SUCCESS) << path;
  bool created = false;
  return CreateRegistryKey(root, elements, created);
}

// Copies exactly the characters of the view and adds no ending zero. A plain literal stops at its
// first zero, so data with zeros inside needs a string_view with an explicit length.
std::vector<BYTE> Bytes(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

const std::vector<BYTE> kOptions = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x80, 0x3f, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

TEST(RegistryFileTest, WritesTheSaverStoreAsTheRegistryEditorWould) {
  RegistryKey root;
  RegistryKey& saver = KeyAt(root, "Control Panel\\Desktop\\ScreenSaver.Zibe");
  SetRegistryValue(saver, "Options", REG_BINARY, kOptions);
  // The four bytes are little-endian, so 0x32 in front is written as dword:00000032.
  SetRegistryValue(saver, "Count", REG_DWORD, {0x32, 0, 0, 0});
  SetRegistryValue(saver, "Name", REG_SZ, Bytes("text with \\ and \" escaped"));
  // Bytes left out the ending zero. back() is the Name value just added, so this must come before
  // the next SetRegistryValue.
  saver.values.back().data.push_back(0);
  // The empty name stands for the key's default value, which the text writes as @ without quotes.
  SetRegistryValue(saver, "", REG_SZ, Bytes(std::string_view("default value\0", 14)));
  // REG_MULTI_SZ is type 7, hence hex(7) in the expected text.
  SetRegistryValue(saver, "Other", REG_MULTI_SZ, {'A', 0, 0});
  SetRegistryValue(saver, "Empty", REG_BINARY, {});
  KeyAt(root, "Control Panel\\Desktop\\No values");

  // Values come out in the order they were set, not sorted. Parent keys without values, and the
  // empty key at the end, still get their own header.
  EXPECT_EQ(FormatRegistryText(root),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Control Panel]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaver.Zibe]\r\n"
            "\"Options\"=hex:00,00,00,00,01,00,00,00,00,00,80,3f,32,00,00,00,01,00,00,00\r\n"
            "\"Count\"=dword:00000032\r\n"
            "\"Name\"=\"text with \\\\ and \\\" escaped\"\r\n"
            "@=\"default value\"\r\n"
            "\"Other\"=hex(7):41,00,00\r\n"
            "\"Empty\"=hex:\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\No values]\r\n"
            "\r\n");
}

TEST(RegistryFileTest, EveryValueComesBackByteForByte) {
  std::vector<BYTE> long_binary(300);
  // 300 bytes at three characters apiece make some 900 characters, which forces several
  // continuation lines. As 7 is odd, i * 7 runs through all 256 byte values before it repeats.
  for (std::size_t i = 0; i < long_binary.size(); ++i) long_binary[i] = BYTE(i * 7);
  struct Case {
    const char* what;
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"binary", "Options", REG_BINARY, kOptions},
      {"empty binary", "Nothing", REG_BINARY, {}},
      {"long binary, wrapped", "Long", REG_BINARY, long_binary},
      {"dword", "Count", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"dword of the wrong size", "Short", REG_DWORD, {1, 2, 3}},
      {"big-endian dword", "Big", REG_DWORD_BIG_ENDIAN, {1, 2, 3, 4}},
      {"qword", "Wide", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"string with escapes", "Quoted", REG_SZ, Bytes(std::string_view("a \\\"b\"\\ c\0", 10))},
      {"empty string", "Blank", REG_SZ, {0}},
      {"string without its zero", "Unended", REG_SZ, Bytes("abc")},
      {"string with a line break", "Lines", REG_SZ, Bytes(std::string_view("one\r\ntwo\0", 9))},
      {"string with a zero inside", "Zero", REG_SZ, Bytes(std::string_view("a\0b\0", 4))},
      {"string of zero bytes", "Nil", REG_SZ, {}},
      {"string of high bytes", "High", REG_SZ, {0xE9, 0xFF, 0x80, 0}},
      {"expandable string", "Path", REG_EXPAND_SZ, Bytes(std::string_view("%HOME%\0", 7))},
      {"multi-string", "List", REG_MULTI_SZ, Bytes(std::string_view("a\0bc\0\0", 6))},
      {"no type", "Untyped", REG_NONE, {0xAB}},
      {"unknown type", "Odd", 0x12345678, {0xCD, 0xEF}},
      {"default value", "", REG_SZ, Bytes(std::string_view("default\0", 8))},
      {"default value, binary", "", REG_BINARY, {9, 8}},
      {"odd value name", "a]b \"q\" \\back\\ =@;", REG_DWORD, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegistryKey root;
    SetRegistryValue(KeyAt(root, "Software\\Quorvellan"), c.name, c.type, c.data);
    SetRegistryValue(KeyAt(root, "Software\\Quorvellan"), "After", REG_DWORD, {7, 0, 0, 0});  // parsing resumes
    const std::string text = FormatRegistryText(root);
    RegistryKey back;
    ASSERT_TRUE(ParseRegistryText(text, back)) << text;
    EXPECT_EQ(back, root);
    // Measures each line without its CR LF; 79 characters is the most that passes. This checks
    // that the 300-byte value is really wrapped, which the comparison of trees would not show.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      EXPECT_LT(end - start, 80u) << "line longer than the registry editor writes: " << text.substr(start, end - start);
    }
  }
}

TEST(RegistryFileTest, KeysComeBackWithTheirNamesAndWithoutValues) {
  RegistryKey root;
  KeyAt(root, "Empty");
  // The backslashes split this into four nested keys: a]b, [c], one with a space on either side,
  // and one in quotes. The closing bracket inside the first must not end its header line.
  KeyAt(root, "a]b\\[c]\\ spaced \\\"quoted\"");
  // Here .. is an ordinary key name, so this makes a key .. inside another .. and does not climb.
  KeyAt(root, "..\\..\\x");
  // A forward slash does not separate keys, so this is a single key directly below the root.
  KeyAt(root, "/etc/passwd");
  KeyAt(root, "-leading dash");
  KeyAt(root, "\xE9t\xE9");
  // This value belongs to the root itself, which has no subkey path to put in a header.
  SetRegistryValue(root, "At the root", REG_DWORD, {1, 0, 0, 0});
  RegistryKey back;
  ASSERT_TRUE(ParseRegistryText(FormatRegistryText(root), back));
  EXPECT_EQ(back, root);
}

TEST(RegistryFileTest, ReadsWhatTheRegistryEditorWrites) {
  const char* text =
      "REGEDIT4\n"
      "\n"
      "; a comment line\n"
      "[HKEY_CURRENT_USER\\Software\\Later]   \n"
      "\"Bytes\"=hex:01,02,\\\n"
      "  03,\\\n"
      "\t04\n"
      "\"Count\"=DWORD:1F\r\n"
      "   \n"
      "[hkey_current_user\\SOFTWARE\\Later]\n"
      "\"Upper\"=hex(B):AB,cd\n"
      "\"bytes\"=hex:05\n"
      "@=\"x\"\n";
  // Both headers in the text name the same key in different case, so the expected tree has one
  // Later that takes the values of both.
  RegistryKey expected;
  RegistryKey& later = KeyAt(expected, "Software\\Later");
  SetRegistryValue(later, "Bytes", REG_BINARY, {5});  // a later line for the same name wins, first case kept
  // DWORD in capitals and fewer than eight digits are accepted; 1F fills the low byte and the rest
  // is zero.
  SetRegistryValue(later, "Count", REG_DWORD, {0x1F, 0, 0, 0});
  // hex(B) is type 11, REG_QWORD. Its two bytes stay two: the reader does not pad data to the size
  // of its type.
  SetRegistryValue(later, "Upper", REG_QWORD, {0xAB, 0xCD});
  SetRegistryValue(later, "", REG_SZ, {'x', 0});
  RegistryKey back;
  ASSERT_TRUE(ParseRegistryText(text, back));
  EXPECT_EQ(back, expected);
}

TEST(RegistryFileTest, RefusesTextItCannotHoldWhole) {
  // One bad line refuses the whole text, even after good lines. The cases go from a wrong header,
  // through other roots, delete entries and broken paths, to malformed values. The last one,
  // passed as a plain char pointer, ends at its first zero byte.
  const char* cases[] = {
      "",
      "\n[HKEY_CURRENT_USER\\a]\n",
      "REGEDIT5\n",
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n",
      "REGEDIT4\n[HKEY_CURRENT_USERS\\a]\n",
      "REGEDIT4\n[-HKEY_CURRENT_USER\\a]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a\\\\b]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a\\]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a\n",
      "REGEDIT4\n\"v\"=dword:00000001\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=-\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"unterminated\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"bad \\n escape\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"text\" trailing\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:1g\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:123\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex(:01\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=dword:\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=text\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"tab\tin name\"=hex:\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\nstray text\n",
      "\x89PNG\r\n\x1a\n\0\0\0",
  };
  for (const char* text : cases) {
    // A fresh root keeps a case from seeing keys of the one before. What a refused parse leaves in
    // it is not checked.
    RegistryKey root;
    EXPECT_FALSE(ParseRegistryText(text, root)) << text;
  }
}

}  // namespace
