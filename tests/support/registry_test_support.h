// registry_test_support.h: what the registry tests share: a fresh store
// directory per test (XDG_CONFIG_HOME pointed at a new directory under /tmp),
// running a piece of a test in a child process, and reading files back.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win32/registry_test_hooks.h"

inline constexpr char kSaverKey[] = "Control Panel\\Desktop\\ScreenSaver.Zibe";

inline std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// Every path below `dir`, relative to it, sorted.
inline std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a forked child and gives its exit code, or 128 + the signal
// that ended it. The child leaves with _exit, so it runs nothing of the parent's
// test machinery.
inline int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::vector<BYTE> Bytes(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The value's data through the API, or nullopt with the error in `error`.
inline std::optional<std::vector<BYTE>> QueryValue(HKEY key, const char* name, DWORD* type = nullptr,
                                                   LONG* error = nullptr) {
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
  std::vector<BYTE> data(size);
  if (result == ERROR_SUCCESS) result = RegQueryValueExA(key, name, nullptr, type, data.data(), &size);
  if (error) *error = result;
  if (result != ERROR_SUCCESS) return std::nullopt;
  data.resize(size);
  return data;
}

inline LONG SetValue(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExA(key, name, 0, type, data.data(), DWORD(data.size()));
}

// Creates (or opens) a key below HKEY_CURRENT_USER the way the saver does.
inline LONG CreateKey(const char* path, HKEY& key, DWORD* disposition = nullptr) {
  char noClass[] = "";
  DWORD ignored = 0;
  return RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                         disposition ? disposition : &ignored);
}

// Captures what is written on stderr (fd 2) between Start and Stop.
class StderrCapture {
 public:
  explicit StderrCapture(std::string path) : path_(std::move(path)) {}
  void Start() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  std::string Stop() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    return FileBytes(path_).value_or("");
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// A fresh, empty store for every test: XDG_CONFIG_HOME is a new directory.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/reg-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    config_ = name;
    for (const char* variable : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(variable);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    directory_ = config_ + "/quorvellan";
    store_ = directory_ + "/user.reg";
  }

  void TearDown() override {
    SetRegistryWriteHook(nullptr);
    const char* variables[] = {"XDG_CONFIG_HOME", "HOME"};
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) setenv(variables[i], saved_[i]->c_str(), 1);
      else unsetenv(variables[i]);
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config_, ignored)) {
      if (entry.is_directory(ignored)) std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all);
    }
    std::filesystem::remove_all(config_, ignored);
  }

  std::string config_;     // XDG_CONFIG_HOME of this test
  std::string directory_;  // the store's directory in it
  std::string store_;      // the store file
  std::vector<std::optional<std::string>> saved_;
};
