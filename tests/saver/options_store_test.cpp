// options_store_test.cpp: LoadSaverOptions and StoreSaverOptions against the
// platform's real per-user store: what a load takes from values of every
// size and type, the exact bytes a store writes, the round trip, and the
// registry's error from a store that fails.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fresh_store.h"
#include "saver/options_store.h"

namespace {

using OptionsStoreTest = FreshStore;

// A record with every field away from its default, so that each byte a load
// takes or leaves shows.
constexpr SaverOptions kEarlier = {7, 8, 3.5f, 9, 10};

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const std::vector<BYTE>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Runs `body` in a forked child and gives its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<BYTE> Le32(std::uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

TEST_F(OptionsStoreTest, NothingStoredLeavesTheRecordAsItWas) {
  struct Case {
    const char* what;
    bool makeKey;  // the key without the value
    SaverOptions start;
  } cases[] = {
      {"first run, defaults", false, kDefaultOptions},
      {"first run, an earlier load's record", false, kEarlier},
      {"key without value", true, kDefaultOptions},
      {"key without value, an earlier load's record", true, kEarlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(config_ + "/quorvellan");
    if (c.makeKey) {
      char noClass[] = "";
      HKEY key = nullptr;
      DWORD disposition = 0;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kOptionsKey, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key,
                                &disposition),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    SaverOptions options = c.start;
    LoadSaverOptions(options);
    EXPECT_TRUE(SameBytes(options, c.start)) << Describe(options);
    EXPECT_EQ(StoredOptionsValue(), std::nullopt);  // a load writes nothing
    if (!c.makeKey) {
      EXPECT_EQ(StoreText(), std::nullopt) << "a load made the store";
    }
  }
}

TEST_F(OptionsStoreTest, StoringTheDefaultsWritesExactlyTheirTwentyBytes) {
  EXPECT_EQ(StoreSaverOptions(kDefaultOptions), S_OK);
  DWORD type = 0;
  const std::vector<BYTE> expected = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x80, 0x3F, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(StoredOptionsValue(&type), expected);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  const std::string text = StoreText().value_or("");
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaver.Zibe]\r\n"
                      "\"Options\"=hex:00,00,00,00,01,00,00,00,00,00,80,3f,32,00,00,00,01,00,00,00\r\n"),
            std::string::npos)
      << text;
}

TEST_F(OptionsStoreTest, LoadTakesTheBytesTheValueSupplies) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> value;
    SaverOptions expected;  // loaded over kEarlier
  } cases[] = {
      {"the whole record", REG_BINARY, BytesOf({1, 0, 2.5f, 400, 0}), {1, 0, 2.5f, 400, 0}},
      {"12 bytes: the first three fields only", REG_BINARY, BytesOf({1, 0, 0.25f, 0, 0}) /* cut below */,
       {1, 0, 0.25f, 9, 10}},
      {"24 bytes: longer than the record", REG_BINARY, Concat({BytesOf({1, 1, 0.5f, 2, 3}), Le32(4)}), kEarlier},
      {"empty value", REG_BINARY, {}, kEarlier},
      {"a DWORD value: its four bytes", REG_DWORD, Le32(2), {2, 8, 3.5f, 9, 10}},
      {"a text value of 20 bytes, taken as it is", REG_SZ, Concat({Le32(0x64636261), Le32(1), Le32(0x3FC00000),
                                                                    Le32(0xFFFFFFF6), Le32(0)}),
       {0x64636261, 1, 1.5f, -10, 0}},
      {"staticView 2 and useHardware 2, as stored", REG_BINARY, BytesOf({0, 2, 1.0f, 50, 2}), {0, 2, 1.0f, 50, 2}},
  };
  cases[1].value.resize(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutOptionsValue(c.type, c.value);
    SaverOptions options = kEarlier;
    LoadSaverOptions(options);
    EXPECT_TRUE(SameBytes(options, c.expected)) << Describe(options) << " expected " << Describe(c.expected);
  }
}

TEST_F(OptionsStoreTest, StoreThenLoadGivesBackEveryByte) {
  // reserved: a value the saver never writes itself, and a NaN with payload
  // bits, which only a byte-for-byte copy keeps.
  SaverOptions nan = {1, 0, 0.0f, -3, 0};
  const std::uint32_t nanBits = 0x7FC12345;
  std::memcpy(&nan.reserved, &nanBits, sizeof nanBits);
  for (const SaverOptions& stored : {SaverOptions{1, 0, 2.5f, 321, 0}, nan, kDefaultOptions}) {
    SCOPED_TRACE(Describe(stored));
    ASSERT_EQ(StoreSaverOptions(stored), S_OK);
    EXPECT_EQ(StoredOptionsValue(), BytesOf(stored));
    SaverOptions loaded = kEarlier;
    LoadSaverOptions(loaded);
    EXPECT_TRUE(SameBytes(loaded, stored)) << Describe(loaded);
  }
}

// The first registry call that fails gives the store's result: making the
// key, or (the key being there already) writing the value.
TEST_F(OptionsStoreTest, StoreReportsTheRegistrysErrorAndKeepsWhatWasStored) {
  struct Case {
    const char* what;
    bool keyFirst;           // the options stored once before
    void (*arrange)(const std::string& config);
    rlim_t fileSizeLimit;
    LONG error;
  } cases[] = {
      // The store's directory is a plain file, so the key cannot be made.
      {"a file for the directory", false,
       [](const std::string& config) { std::ofstream(config + "/quorvellan") << "not a directory"; }, RLIM_INFINITY,
       ERROR_PATH_NOT_FOUND},
      {"a directory for the file", false,
       [](const std::string& config) { std::filesystem::create_directories(config + "/quorvellan/user.reg"); },
       RLIM_INFINITY, ERROR_DIRECTORY_NOT_SUPPORTED},
      // The key is there: only the value's write fails.
      {"a file-size limit", true, nullptr, 100, ERROR_FILE_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(config_ + "/quorvellan");
    if (c.keyFirst) {
      ASSERT_EQ(StoreSaverOptions(kEarlier), S_OK);
    }
    if (c.arrange) c.arrange(config_);
    // In a child: a file-size limit is the process's, and stays.
    const int stored = InChild([&] {
      const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      return StoreSaverOptions(SaverOptions{1, 0, 1.0f, 123456789, 0}) == HRESULT_FROM_WIN32(c.error) ? 0 : 1;
    });
    EXPECT_EQ(stored, 0);
    SaverOptions options = kDefaultOptions;
    LoadSaverOptions(options);
    EXPECT_TRUE(SameBytes(options, c.keyFirst ? kEarlier : kDefaultOptions)) << Describe(options);
  }
}

}  // namespace
