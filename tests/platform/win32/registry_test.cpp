// registry_test.cpp: the Reg* services as the saver calls them: storing and
// loading its options, the password hook, values of every type seen by
// another process, buffer sizes, error codes, names without regard to case,
// and hostile names that must stay data.
#include <sys/stat.h>

#include "registry_test_support.h"
#include "win32/registry_file.h"

namespace {

// Twenty bytes. The size appears again as the literal 20 in the calls below, and the first test
// spells the same bytes out as hex text, so a change here has to be repeated in those places.
const std::vector<BYTE> kOptions = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x80, 0x3f, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

using RegistryServiceTest = RegistryTest;

// Goes through the whole life of the options: two rounds of create, set, flush and close, then a
// read through a fresh KEY_READ handle, and last a look at the store file itself. The file check
// keeps a cache that answers correctly but writes nothing from passing.
TEST_F(RegistryServiceTest, StoresAndLoadsTheSaverOptionsWithTheSaverCalls) {
  DWORD disposition = 0;
  // The order of the list matters. The first round meets an empty store and has to create the key,
  // the second has to find it again. Each round writes the value, so the second also covers
  // overwriting.
  for (DWORD expected : {REG_CREATED_NEW_KEY, REG_OPENED_EXISTING_KEY}) {
    HKEY key = nullptr;
    ASSERT_EQ(CreateKey(kSaverKey, key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, expected);
    EXPECT_EQ(RegSetValueExA(key, "Options", 0, REG_BINARY, kOptions.data(), 20), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE bytes[20] = {};
  DWORD type = 0;
  // Goes in as the capacity of the buffer and comes out as the number of bytes stored, which
  // happen to be the same here.
  DWORD size = 20;
  EXPECT_EQ(RegQueryValueExA(key, "Options", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 20), kOptions);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // The header line has to be followed directly by the value, both ending in CR LF, so another
  // value written first in this key would break the match. A missing file gives an empty text and
  // a failed comparison instead of a bad access.
  EXPECT_NE(FileBytes(store_).value_or("").find("[HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaver.Zibe]\r\n"
                                                "\"Options\"=hex:00,00,00,00,01,00,00,00,00,00,80,3f,32,00,00,00,"
                                                "01,00,00,00\r\n"),
            std::string::npos);
}

TEST_F(RegistryServiceTest, AnswersThePasswordHook) {
  HKEY desktop = nullptr;
  ASSERT_EQ(CreateKey("Control Panel\\Desktop", desktop), ERROR_SUCCESS);
  // The DWORD 1 as its four bytes, lowest first. Read back below into a DWORD that started at 0,
  // they have to give 1 again.
  ASSERT_EQ(SetValue(desktop, "ScreenSaveUsePassword", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(desktop), ERROR_SUCCESS);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key), ERROR_SUCCESS);
  DWORD word = 0;
  DWORD size = sizeof word;
  // The type pointer is null because this caller does not want the type. The query still has to
  // deliver the data and the size.
  EXPECT_EQ(RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr, reinterpret_cast<LPBYTE>(&word), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(size, 4u);
  // RegOpenKeyA hands the key itself back for no subkey.
  HKEY same = nullptr;
  // No second handle comes into being here, so the single RegCloseKey below ends both names for
  // it.
  EXPECT_EQ(RegOpenKeyA(key, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The parent stores all the values, then a child process opens the key by itself and compares
// names, types and bytes. What the child sees must therefore have passed through the shared store
// and not through the parent's memory.
TEST_F(RegistryServiceTest, ValuesOfEveryTypeReachAnotherProcess) {
  // One value to store and to find again. A null name stands for the key's default value.
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The string views carry explicit lengths because a plain literal would end at its first zero.
  // "a\0b\0\0" with length 5 keeps both inner zeros and the closing one. The last row has no
  // closing zero at all and must come back without one being added.
  const std::vector<Case> cases = {
      {"Options", REG_BINARY, kOptions},
      {"Empty", REG_BINARY, {}},
      {"Count", REG_DWORD, {0x32, 0, 0, 0}},
      {"Name", REG_SZ, Bytes(std::string_view("text with \\ and \" escaped\0", 26))},
      {nullptr, REG_SZ, Bytes(std::string_view("default value\0", 14))},
      {"Other", REG_MULTI_SZ, Bytes(std::string_view("a\0b\0\0", 5))},
      {"Wide", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Broken string", REG_SZ, Bytes("no zero, a \n line break")},
  };
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  for (const Case& c : cases) ASSERT_EQ(SetValue(key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
  // A key without values has nothing but its own entry to keep it in the store, so it is checked
  // apart from the others.
  HKEY empty = nullptr;
  ASSERT_EQ(CreateKey("Software\\Empty key", empty), ERROR_SUCCESS);

  // The child adds up its mismatches and returns the sum, which the parent compares with 0.
  const int mismatches = InChild([&] {
    int wrong = 0;
    HKEY seen = nullptr;
    // With no key there is nothing to compare. 100 cannot be mistaken for a count, since eight
    // values and three further checks add up to 11 at most.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &seen) != ERROR_SUCCESS) return 100;
    for (const Case& c : cases) {
      DWORD type = 0;
      const auto data = QueryValue(seen, c.name, &type);
      // Each comparison adds 0 or 1. The test for a missing value comes first, so the optional is
      // not dereferenced when it is empty.
      wrong += !data || *data != c.data || type != c.type;
    }
    HKEY emptySeen = nullptr;
    wrong += RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Empty key", 0, KEY_READ, &emptySeen) != ERROR_SUCCESS;
    // This process writes too; the parent's open handle must see it.
    HKEY writable = nullptr;
    wrong += CreateKey(kSaverKey, writable) != ERROR_SUCCESS;
    wrong += SetValue(writable, "From the child", REG_DWORD, {9, 0, 0, 0}) != ERROR_SUCCESS;
    return wrong;
  });
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(QueryValue(key, "From the child"), (std::vector<BYTE>{9, 0, 0, 0}));
  EXPECT_EQ(QueryValue(key, nullptr), QueryValue(key, ""));  // both name the default value
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(empty), ERROR_SUCCESS);
}

// A query reports the true size and type whether or not it copies anything, and it copies all of
// the data or none of it. Callers rely on this to ask for the size first and fetch the data
// afterwards.
TEST_F(RegistryServiceTest, ReportsTheSizeAndLeavesASmallBufferAlone) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key, "Options", REG_BINARY, kOptions), ERROR_SUCCESS);
  // One query for the 20 stored bytes. 19 and 20 sit on either side of the limit. The row with
  // size 7 and no buffer shows that the incoming size counts for nothing when there is nowhere to
  // copy to.
  struct Case {
    DWORD bufferSize;
    bool withBuffer;
    LONG result;
  } cases[] = {
      {0, true, ERROR_MORE_DATA},   {1, true, ERROR_MORE_DATA},  {19, true, ERROR_MORE_DATA},
      {20, true, ERROR_SUCCESS},    {64, true, ERROR_SUCCESS},   {0, false, ERROR_SUCCESS},
      {7, false, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bufferSize << (c.withBuffer ? " with" : " without") << " a buffer");
    // The buffer has 64 bytes whatever size the call is told, so a write past the claimed size
    // lands inside the vector where the checks can see it. 0xCD does not occur in kOptions, so a
    // copied byte cannot pass for an untouched one.
    std::vector<BYTE> buffer(64, 0xCD);
    DWORD size = c.bufferSize;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Options", nullptr, &type, c.withBuffer ? buffer.data() : nullptr, &size),
              c.result);
    // Holds for every row: a capacity of 64 comes back as 20, and so does one of 0, together with
    // ERROR_MORE_DATA.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(type, REG_BINARY);
    if (c.withBuffer && c.result == ERROR_SUCCESS) {
      EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + 20), kOptions);
      // The first byte after the data. With a capacity of 64 the call may write here but has no
      // reason to.
      EXPECT_EQ(buffer[20], 0xCD);
    } else {
      EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xCD));
    }
  }
  EXPECT_EQ(RegQueryValueExA(key, "Options", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);  // it exists
  BYTE byte = 0;
  // A buffer without a size says nothing about its capacity, so the call is refused before
  // anything is copied.
  EXPECT_EQ(RegQueryValueExA(key, "Options", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  DWORD size = 20;
  // The reserved argument has to be null. A valid pointer there is an error even though the other
  // arguments are good.
  EXPECT_EQ(RegQueryValueExA(key, "Options", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryServiceTest, AnswersMissingKeysValuesAndHandlesWithTheirCodes) {
  // Starts as a value that is not null, so the null seen after the failed open must have been
  // written by the call.
  HKEY key = reinterpret_cast<HKEY>(1);
  // An empty store: reading creates nothing.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(std::filesystem::exists(directory_));

  HKEY saver = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, saver), ERROR_SUCCESS);
  // Three handles to one key: saver may write, readOnly was opened with KEY_READ alone, and closed
  // is given up at once to serve as a stale handle. The key has to be created first, because
  // opening does not create it.
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  const HKEY unknown = reinterpret_cast<HKEY>(0x4242);
  // An array and not a literal, because the class parameter of RegCreateKeyExA is a pointer to
  // characters that are not const.
  char noClass[] = "";
  const std::vector<BYTE> one = {1};
  DWORD size = 4;
  HKEY out = nullptr;

  // The calls stand in the result column and run in row order while the array is being filled,
  // before the loop compares anything. All rows share out and size, and the rows that close or
  // flush act on the handles made above.
  struct Case {
    const char* what;
    LONG result;
    LONG expected;
  } cases[] = {
      {"open a missing key", RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Nowhere", 0, KEY_READ, &out),
       ERROR_FILE_NOT_FOUND},
      {"open below a missing key", RegOpenKeyA(saver, "Deeper\\Still", &out), ERROR_FILE_NOT_FOUND},
      {"query a missing value", RegQueryValueExA(saver, "Missing", nullptr, nullptr, nullptr, &size),
       ERROR_FILE_NOT_FOUND},
      {"query a missing default value", RegQueryValueExA(saver, nullptr, nullptr, nullptr, nullptr, &size),
       ERROR_FILE_NOT_FOUND},
      {"set through a read-only handle", SetValue(readOnly, "Options", REG_BINARY, one), ERROR_ACCESS_DENIED},
      {"set data from nowhere", RegSetValueExA(saver, "Options", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS},
      {"query through a closed handle", RegQueryValueExA(closed, "Options", nullptr, nullptr, nullptr, &size),
       ERROR_INVALID_HANDLE},
      {"close a closed handle", RegCloseKey(closed), ERROR_INVALID_HANDLE},
      {"close an unknown handle", RegCloseKey(unknown), ERROR_INVALID_HANDLE},
      {"close a null handle", RegCloseKey(nullptr), ERROR_INVALID_HANDLE},
      {"flush an unknown handle", RegFlushKey(unknown), ERROR_INVALID_HANDLE},
      {"flush an open handle", RegFlushKey(saver), ERROR_SUCCESS},
      {"flush the current user", RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS},
      {"close the current user", RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS},
      {"open below another root", RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &out),
       ERROR_ACCESS_DENIED},
      {"create below another root",
       RegCreateKeyExA(HKEY_CLASSES_ROOT, "x", 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
       ERROR_ACCESS_DENIED},
      {"create below a read-only handle",
       RegCreateKeyExA(readOnly, "Child", 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
       ERROR_ACCESS_DENIED},
      {"create with a leading backslash", CreateKey("\\Control Panel", out), ERROR_BAD_PATHNAME},
      {"create with an empty element", CreateKey("Control Panel\\\\Desktop", out), ERROR_BAD_PATHNAME},
      {"create a volatile key",
       RegCreateKeyExA(HKEY_CURRENT_USER, "v", 0, noClass, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &out,
                       nullptr),
       ERROR_CALL_NOT_IMPLEMENTED},
      {"create with unknown options",
       RegCreateKeyExA(HKEY_CURRENT_USER, "v", 0, noClass, 0x100, KEY_ALL_ACCESS, nullptr, &out, nullptr),
       ERROR_INVALID_PARAMETER},
      {"create without a subkey",
       RegCreateKeyExA(HKEY_CURRENT_USER, nullptr, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
       ERROR_INVALID_PARAMETER},
      {"create without a result", RegCreateKeyExA(HKEY_CURRENT_USER, "v", 0, noClass, 0, KEY_ALL_ACCESS, nullptr,
                                                  nullptr, nullptr),
       ERROR_INVALID_PARAMETER},
      {"open with options", RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 1, KEY_READ, &out), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(out, nullptr);  // no failed call handed out a handle
  EXPECT_EQ(QueryValue(saver, "Options"), std::nullopt);  // nothing was stored by the refused calls
  // Both handles still close normally after all the refused calls and after HKEY_CURRENT_USER
  // itself was closed in the table.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(saver), ERROR_SUCCESS);
}

// Windows keeps keys to 512 levels below the root, counted from the root
// whether the path starts there or at an open key.
TEST_F(RegistryServiceTest, KeysGoAsDeepAsWindowsAllowsAndNoDeeper) {
  // Builds a path of the given number of levels, all named k: chain(3) is "k\k\k".
  auto chain = [](std::size_t depth) {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) path += i ? "\\k" : "k";
    return path;
  };
  HKEY middle = nullptr;
  // A starting point 300 levels down. 300 + 212 makes exactly 512, and 213 is one too many,
  // although 213 alone would be a short path.
  ASSERT_EQ(CreateKey(chain(300).c_str(), middle), ERROR_SUCCESS);
  char noClass[] = "";
  struct Case {
    const char* what;
    HKEY base;
    std::size_t depth;  // below `base`
    LONG expected;
  } cases[] = {
      {"512 levels from the root", HKEY_CURRENT_USER, 512, ERROR_SUCCESS},
      {"513 levels from the root", HKEY_CURRENT_USER, 513, ERROR_INVALID_PARAMETER},
      {"212 levels below the 300th", middle, 212, ERROR_SUCCESS},
      {"213 levels below the 300th", middle, 213, ERROR_INVALID_PARAMETER},
  };
  // The two rows that succeed name the same key, 512 levels of k, once from the root and once from
  // the 300th level. The later one therefore opens what the earlier one created.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(c.base, chain(c.depth).c_str(), 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.expected);
    // A refused call leaves the handle null, and closing null would report an error of its own.
    if (key) {
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
  }
  // The deepest key is stored and reads back.
  HKEY deepest = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, chain(512).c_str(), 0, KEY_READ, &deepest), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(deepest), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(middle), ERROR_SUCCESS);
}

// Writing under another spelling replaces the data but keeps the spelling first used. The test
// looks at this through the calls and then in the file.
TEST_F(RegistryServiceTest, NamesIgnoreCaseAndKeepTheFirstOne) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key, "Options", REG_BINARY, {1}), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key, "OPTIONS", REG_BINARY, {2}), ERROR_SUCCESS);

  HKEY other = nullptr;
  DWORD disposition = 0;
  // REG_OPENED_EXISTING_KEY is the proof that no second key was made beside the first.
  ASSERT_EQ(CreateKey("CONTROL PANEL\\desktop\\screensaver.ZIBE", other, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(QueryValue(other, "options"), std::vector<BYTE>{2});
  HKEY opened = nullptr;
  // Opens the path in two steps, so that the search below an open handle ignores case as well as
  // the one from the root.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "control panel\\DESKTOP", 0, KEY_READ, &opened), ERROR_SUCCESS);
  HKEY below = nullptr;
  EXPECT_EQ(RegOpenKeyExA(opened, "ScreenSaver.zibe", 0, KEY_READ, &below), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(below, "oPtIoNs"), std::vector<BYTE>{2});

  const std::string text = FileBytes(store_).value_or("");
  // The blank line straight after the value shows that it is the only one in its section. A
  // separate "OPTIONS" entry would stand between them.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaver.Zibe]\r\n\"Options\"=hex:02\r\n\r\n"),
            std::string::npos)
      << text;
  for (HKEY k : {key, other, opened, below}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryServiceTest, HostileNamesStayDataInsideTheOneFile) {
  // Names that could break the file's syntax or be taken for paths. Only the backslash separates
  // levels, so "../../reg-escape-probe" is one key, while "..\..\reg-escape-probe" is three nested
  // keys beginning with "..".
  const char* keys[] = {"a]b", "[x]", "..\\..\\reg-escape-probe", "../../reg-escape-probe", "/etc/passwd",
                        "quote\"d", "\xE9t\xE9", " spaced ", "-dash", "semi;colon", "at@=sign"};
  const char* values[] = {"a]b", "\"", "\\", "..\\..\\x", "/etc/passwd", "=", "@", "\"q\"=hex:00", "\xFF"};
  // Control characters are refused in key names and in value names. The lists above hold none, so
  // the two groups do not overlap.
  const char* refusedKeys[] = {"new\nline", "carriage\rreturn", "tab\tkey", "bell\a"};
  const char* refusedValues[] = {"new\nline", "\r", "tab\t", "esc\x1b"};

  for (const char* name : keys) {
    HKEY key = nullptr;
    ASSERT_EQ(CreateKey(name, key), ERROR_SUCCESS) << name;
    // The data is the name of the key, so a value that ended up under the wrong key is noticed
    // when it is read back.
    for (const char* value : values) ASSERT_EQ(SetValue(key, value, REG_SZ, Bytes(name)), ERROR_SUCCESS) << value;
    for (const char* value : refusedValues) {
      EXPECT_EQ(SetValue(key, value, REG_SZ, Bytes(name)), ERROR_INVALID_PARAMETER) << value;
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  for (const char* name : refusedKeys) {
    HKEY key = nullptr;
    EXPECT_EQ(CreateKey(name, key), ERROR_INVALID_PARAMETER) << name;
    // Opening has to answer ERROR_INVALID_PARAMETER too, and not that the key was not found: the
    // name is judged before any search.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_READ, &key), ERROR_INVALID_PARAMETER) << name;
  }

  // Another process finds every name whole.
  EXPECT_EQ(InChild([&] {
              int wrong = 0;
              for (const char* name : keys) {
                HKEY key = nullptr;
                if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS) {
                  ++wrong;
                  continue;
                }
                // Counts a value that is missing as well as one with other bytes, since an empty
                // optional is unequal to any data.
                for (const char* value : values) wrong += QueryValue(key, value) != Bytes(name);
                for (const char* value : refusedValues) wrong += QueryValue(key, value).has_value();
              }
              return wrong;
            }),
            0);
  RegistryKey parsed;
  // The whole file must still parse. One unescaped quote or bracket would spoil it, or change the
  // number of top-level keys checked next.
  EXPECT_TRUE(ParseRegistryText(FileBytes(store_).value_or(""), parsed));
  EXPECT_EQ(parsed.subkeys.size(), std::size(keys));
  // The complete listing is compared, so a file or directory made from one of the names would show
  // up as an extra entry.
  EXPECT_EQ(ListTree(config_), (std::vector<std::string>{"quorvellan", "quorvellan/user.reg",
                                                         "quorvellan/user.reg.lock"}));
  EXPECT_FALSE(std::filesystem::exists("/tmp/reg-escape-probe"));
  // The key named /etc/passwd stayed a key: none of the store's text reached
  // that file. (Its other contents are not ours to watch: a test running
  // beside this one adds a user there for a while.)
  const std::string passwd = FileBytes("/etc/passwd").value_or("");
  for (const char* text : {"REGEDIT4", "HKEY_CURRENT_USER", "hex:00", "semi;colon"})
    EXPECT_EQ(passwd.find(text), std::string::npos) << text;
}

}  // namespace
