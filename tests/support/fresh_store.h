// fresh_store.h: a fresh, empty per-user store for every test of the saver
// application, with the options record back at its built-in defaults, and
// helpers that write and read the options value as another program would.
// On the host the store is a new XDG_CONFIG_HOME under /tmp; on Windows it
// is the system's registry (under Wine the test prefix's), with the options
// key taken away for the test and what it held put back after it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "saver/saver_options.h"

inline constexpr char kOptionsKey[] = "Control Panel\\Desktop\\ScreenSaver.Zibe";
inline constexpr SaverOptions kDefaultOptions = {0, 1, 1.0f, 50, 1};

inline std::vector<BYTE> BytesOf(const SaverOptions& options) {
  const BYTE* first = reinterpret_cast<const BYTE*>(&options);
  return std::vector<BYTE>(first, first + sizeof options);
}

inline bool SameBytes(const SaverOptions& a, const SaverOptions& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::string Describe(const SaverOptions& o) {
  std::ostringstream text;
  text << "{" << o.useFixedMode << ", " << o.useHardware << ", " << o.reserved << ", " << o.ballCount << ", "
       << o.staticView << "}";
  return text.str();
}

class FreshStore : public testing::Test {
 protected:
  void SetUp() override {
    MakeStoreFresh();
    savedOptions_ = theOptions;
    theOptions = kDefaultOptions;  // as in a fresh process
  }

  void TearDown() override {
    theOptions = savedOptions_;
    RemoveStore();
  }

  // Writes the options value with any type and bytes, as another program might.
  static void PutOptionsValue(DWORD type, const std::vector<BYTE>& bytes) {
    char noClass[] = "";
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kOptionsKey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Options", 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void PutOptions(const SaverOptions& options) { PutOptionsValue(REG_BINARY, BytesOf(options)); }

  // The options value through the registry services: its type and bytes, or
  // nullopt when the key or the value is missing.
  static std::optional<std::vector<BYTE>> StoredOptionsValue(DWORD* type = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> bytes(64);
    DWORD size = DWORD(bytes.size());
    const LONG result = RegQueryValueExA(key, "Options", nullptr, type, bytes.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    bytes.resize(size);
    return bytes;
  }

  // The stored record; a failure when the value is not exactly 20 binary bytes.
  static SaverOptions StoredOptions() {
    SaverOptions options{};
    DWORD type = 0;
    const std::optional<std::vector<BYTE>> bytes = StoredOptionsValue(&type);
    EXPECT_TRUE(bytes.has_value());
    EXPECT_EQ(type, DWORD(REG_BINARY));
    if (bytes && bytes->size() == sizeof options) std::memcpy(&options, bytes->data(), sizeof options);
    else ADD_FAILURE() << "stored " << (bytes ? bytes->size() : 0) << " bytes";
    return options;
  }

#ifdef _WIN32
  void MakeStoreFresh() {
    savedValue_ = StoredOptionsValue(&savedType_);
    RegDeleteKeyA(HKEY_CURRENT_USER, kOptionsKey);
  }

  void RemoveStore() {
    RegDeleteKeyA(HKEY_CURRENT_USER, kOptionsKey);
    if (savedValue_) PutOptionsValue(savedType_, *savedValue_);
  }

  // What the options key holds, value by value (name, type, bytes), or
  // nullopt when there is no key.
  std::optional<std::string> StoreText() const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::ostringstream text;
    for (DWORD index = 0;; ++index) {
      char name[256];
      BYTE data[256];
      DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
      if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
      text << name << " type " << type << ":";
      for (DWORD i = 0; i < dataSize; ++i) text << ' ' << int(data[i]);
      text << '\n';
    }
    RegCloseKey(key);
    return text.str();
  }

  std::optional<std::vector<BYTE>> savedValue_;  // the options value found before the test
  DWORD savedType_ = 0;
#else
  void MakeStoreFresh() {
    char name[] = "/tmp/saver-store-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    config_ = name;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    if (previous) savedConfig_ = previous;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    store_ = config_ + "/quorvellan/user.reg";
  }

  void RemoveStore() {
    if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(config_, ignored);
  }

  // The store file's text, or nullopt when there is none.
  std::optional<std::string> StoreText() const {
    std::ifstream in(store_, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string config_;  // XDG_CONFIG_HOME of this test
  std::string store_;   // the store file in it
  std::optional<std::string> savedConfig_;
#endif
  SaverOptions savedOptions_{};
};
