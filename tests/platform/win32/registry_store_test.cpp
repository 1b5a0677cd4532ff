// registry_store_test.cpp: the store file itself: where it lives and with
// which modes, damaged files kept aside (keys too deep among them), two writers at once, a writer killed
// at every step of a write, and directories or disks that refuse the write.
#include <csignal>
#include <ctime>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "registry_test_support.h"
#include "win32/registry_file.h"
#include "win32/registry_store.h"

namespace {

using RegistryStoreTest = RegistryTest;

constexpr char kDecoy[] = "a file the store must not overwrite";

// The files kept aside by the store (not the test's decoys).
std::vector<std::string> KeptAside(const std::string& directory) {
  std::vector<std::string> kept;
  for (const std::string& name : ListTree(directory)) {
    const std::string path = directory + "/" + name;
    if (name.rfind("user.reg.corrupt-", 0) == 0 && FileBytes(path) != kDecoy) kept.push_back(path);
  }
  return kept;
}

// The names the store picks first for a damaged file in the next few seconds.
std::vector<std::string> FirstKeptAsideNames(const std::string& store) {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    names.push_back(store + ".corrupt-" + stamp);
  }
  return names;
}

std::size_t LineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

mode_t ModeOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(RegistryStoreTest, LivesUnderTheUserConfigurationDirectory) {
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  const std::string passwdHome = entry->pw_dir;
  struct Case {
    const char* config;  // XDG_CONFIG_HOME, null for unset
    const char* home;    // HOME, null for unset
    std::string file;
  } cases[] = {
      {"/somewhere/config", "/home/x", "/somewhere/config/quorvellan/user.reg"},
      {"", "/home/x", "/home/x/.config/quorvellan/user.reg"},
      {"relative/config", "/home/x", "/home/x/.config/quorvellan/user.reg"},
      {nullptr, "/home/x", "/home/x/.config/quorvellan/user.reg"},
      {nullptr, nullptr, passwdHome + "/.config/quorvellan/user.reg"},
      {nullptr, "", passwdHome + "/.config/quorvellan/user.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)"));
    c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    RegistryStorePaths paths;
    ASSERT_EQ(LocateRegistryStore(paths), ERROR_SUCCESS);
    EXPECT_EQ(paths.file, c.file);
    EXPECT_EQ(paths.lock, c.file + ".lock");
  }
}

TEST_F(RegistryStoreTest, CreatesItsDirectoriesAndFilesForTheUserAlone) {
  const std::string config = config_ + "/not/yet";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const mode_t umaskBefore = umask(0);  // the modes must not depend on it
  HKEY key = nullptr;
  const LONG created = CreateKey(kSaverKey, key);
  umask(umaskBefore);
  ASSERT_EQ(created, ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(config_ + "/not"), 0700u);
  EXPECT_EQ(ModeOf(config + "/quorvellan"), 0700u);
  EXPECT_EQ(ModeOf(config + "/quorvellan/user.reg"), 0600u);
  EXPECT_EQ(ModeOf(config + "/quorvellan/user.reg.lock"), 0600u);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, KeepsDamagedFilesAsideWithoutOverwritingEarlierOnes) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  const std::string damaged[] = {
      std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel]\r\n\"Opt"),
      std::string("\x00\x01garbage\xff", 11),
  };
  // Files already holding the names the store would choose first.
  const std::vector<std::string> decoys = FirstKeptAsideNames(store_);
  for (const std::string& decoy : decoys) PutFile(decoy, kDecoy);
  StderrCapture capture(config_ + "/stderr");
  for (std::size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(i);
    PutFile(store_, damaged[i]);
    capture.Start();
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key);
    const LONG openedAgain = RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key);
    const std::string said = capture.Stop();
    EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(openedAgain, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(store_));

    // Every damaged file so far is kept with its own bytes; this one is named on stderr.
    const std::vector<std::string> kept = KeptAside(directory_);
    ASSERT_EQ(kept.size(), i + 1);
    std::vector<std::string> contents;
    for (const std::string& path : kept) contents.push_back(FileBytes(path).value_or(""));
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected(damaged, damaged + i + 1);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(LineCount(said), 1u) << said;
    const bool namesTheNewOne =
        std::any_of(kept.begin(), kept.end(), [&](const std::string& path) {
          return said.find(path + " ") != std::string::npos && FileBytes(path) == damaged[i];
        });
    EXPECT_TRUE(namesTheNewOne) << said;

    // The next write starts afresh.
    ASSERT_EQ(CreateKey("Fresh", key), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key, "n", REG_DWORD, {BYTE(i), 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    RegistryKey root;
    ASSERT_TRUE(ParseRegistryText(FileBytes(store_).value_or(""), root));
    ASSERT_EQ(root.subkeys.size(), 1u);
    EXPECT_EQ(root.subkeys[0].name, "Fresh");
  }
  for (const std::string& decoy : decoys) EXPECT_EQ(FileBytes(decoy), kDecoy) << decoy;
}

TEST_F(RegistryStoreTest, KeysDeeperThanWindowsAllowsMakeTheFileDamaged) {
  auto deepText = [](std::size_t depth) {
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i) text += "\\deep";
    return text + "]\r\n\"v\"=dword:00000001\r\n";
  };
  struct Case {
    std::size_t depth;
    bool damaged;
  } cases[] = {{500, false}, {512, false}, {513, true}, {100000, true}};
  std::filesystem::create_directories(directory_);
  StderrCapture capture(config_ + "/stderr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    for (const std::string& kept : KeptAside(directory_)) std::filesystem::remove(kept);
    const std::string text = deepText(c.depth);
    PutFile(store_, text);
    std::string path = "deep";
    for (std::size_t i = 1; i < std::min<std::size_t>(c.depth, 512); ++i) path += "\\deep";
    capture.Start();
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    const std::string said = capture.Stop();
    if (!c.damaged) {
      ASSERT_EQ(opened, ERROR_SUCCESS);
      EXPECT_EQ(QueryValue(key, "v"), (std::vector<BYTE>{1, 0, 0, 0}));
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
      EXPECT_EQ(said, "");
      EXPECT_TRUE(KeptAside(directory_).empty());
      continue;
    }
    // Set aside whole, as any damaged file is, and named in one line; the store starts afresh.
    EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(store_));
    const std::vector<std::string> kept = KeptAside(directory_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(FileBytes(kept[0]) == text);
    EXPECT_EQ(LineCount(said), 1u) << said;
    EXPECT_NE(said.find(kept[0]), std::string::npos) << said;
    ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
}

TEST_F(RegistryStoreTest, AWriterFindingADamagedFileKeepsItAsideToo) {
  std::filesystem::create_directories(directory_);
  PutFile(store_, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Someone]\n\"x\"=dword:00000001\n");
  StderrCapture capture(config_ + "/stderr");
  capture.Start();
  HKEY key = nullptr;
  const LONG created = CreateKey(kSaverKey, key);
  const std::string said = capture.Stop();
  ASSERT_EQ(created, ERROR_SUCCESS);
  EXPECT_EQ(LineCount(said), 1u) << said;
  ASSERT_EQ(KeptAside(directory_).size(), 1u);
  EXPECT_NE(said.find(KeptAside(directory_)[0]), std::string::npos);
  EXPECT_EQ(FileBytes(KeptAside(directory_)[0]),
            "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Someone]\n\"x\"=dword:00000001\n");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, TwoWritersAtOnceKeepBothTheirChanges) {
  constexpr int kValuesEach = 40;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  auto writer = [&](char who) {
    return [&, who] {
      close(start[1]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) return 100;  // both begin when the parent closes the pipe
      int failures = 0;
      for (int i = 0; i < kValuesEach; ++i) {
        HKEY key = nullptr;
        failures += CreateKey(kSaverKey, key) != ERROR_SUCCESS;
        const std::string name = std::string(1, who) + std::to_string(i);
        failures += SetValue(key, name.c_str(), REG_DWORD, {BYTE(who), BYTE(i), 0, 0}) != ERROR_SUCCESS;
        failures += RegCloseKey(key) != ERROR_SUCCESS;
      }
      return failures;
    };
  };
  std::fflush(nullptr);
  pid_t children[2];
  const char names[2] = {'a', 'b'};
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) _exit(writer(names[c])());
    ASSERT_GT(children[c], 0);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  RegistryKey root;
  ASSERT_TRUE(ParseRegistryText(FileBytes(store_).value_or(""), root));
  RegistryPath path;
  ASSERT_EQ(ParseRegistryPath(kSaverKey, path), ERROR_SUCCESS);
  const RegistryKey* saver = FindRegistryKey(root, path);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->values.size(), 2u * kValuesEach);
  for (char who : names) {
    for (int i = 0; i < kValuesEach; ++i) {
      const RegistryValue* value = FindRegistryValue(*saver, std::string(1, who) + std::to_string(i));
      ASSERT_NE(value, nullptr) << who << i;
      EXPECT_EQ(value->data, (std::vector<BYTE>{BYTE(who), BYTE(i), 0, 0}));
    }
  }
}

TEST_F(RegistryStoreTest, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
  const std::vector<BYTE> before(3000, 0x11);
  const std::vector<BYTE> after(5000, 0x22);
  struct Case {
    RegistryWriteStep step;
    bool newContents;
  } cases[] = {
      {RegistryWriteStep::Locked, false},  {RegistryWriteStep::TemporaryOpened, false},
      {RegistryWriteStep::HalfWritten, false}, {RegistryWriteStep::Written, false},
      {RegistryWriteStep::Synced, false},  {RegistryWriteStep::Renamed, true},
      {RegistryWriteStep::DirectorySynced, true},
  };
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.step));
    ASSERT_EQ(SetValue(key, "Options", REG_BINARY, before), ERROR_SUCCESS);
    static RegistryWriteStep killAt;  // read by the hook, which cannot capture
    killAt = c.step;
    const int ended = InChild([&] {
      SetRegistryWriteHook([](RegistryWriteStep step) {
        if (step == killAt) raise(SIGKILL);
      });
      SetValue(key, "Options", REG_BINARY, after);
      return 0;
    });
    EXPECT_EQ(ended, 128 + SIGKILL);

    RegistryKey root;
    ASSERT_TRUE(ParseRegistryText(FileBytes(store_).value_or(""), root));
    EXPECT_EQ(QueryValue(key, "Options"), c.newContents ? after : before);
    // The dead writer's lock is gone and its half-made file is not in the way.
    EXPECT_EQ(SetValue(key, "Next", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(store_ + ".tmp"));
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, ADirectoryThatCannotBeMadeGivesAnErrorCode) {
  PutFile(config_ + "/plain file", "not a directory");
  setenv("XDG_CONFIG_HOME", (config_ + "/plain file").c_str(), 1);
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(CreateKey(kSaverKey, key), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSaverKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, AReadOnlyDirectoryRefusesWritesAndStillReads) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key, "Options", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
  const std::string bytesBefore = FileBytes(store_).value_or("");
  // Root passes over permissions, so as root the refused writer is nobody.
  constexpr uid_t kNobody = 65534;
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    for (const std::string& path : {config_, directory_, store_, store_ + ".lock"}) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }
  ASSERT_EQ(chmod(directory_.c_str(), 0500), 0);
  const int wrong = InChild([&] {
    if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 100;
    int failures = SetValue(key, "Options", REG_BINARY, {4}) != ERROR_ACCESS_DENIED;
    HKEY created = nullptr;
    failures += CreateKey("Control Panel\\New", created) != ERROR_ACCESS_DENIED;
    failures += QueryValue(key, "Options") != std::vector<BYTE>{1, 2, 3};
    return failures;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(FileBytes(store_), bytesBefore);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, AFullDiskRefusesTheWriteAndKeepsTheFile) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(SetValue(key, "Options", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
  const std::string bytesBefore = FileBytes(store_).value_or("");
  const LONG result = InChild([&] {
    // No file of this process may grow past a few hundred bytes: the disk is full for it.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytesBefore.size() + 200, bytesBefore.size() + 200};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
    return int(SetValue(key, "Options", REG_BINARY, std::vector<BYTE>(10000, 0x33)));
  });
  EXPECT_EQ(result, ERROR_DISK_FULL);
  EXPECT_EQ(FileBytes(store_), bytesBefore);
  EXPECT_FALSE(std::filesystem::exists(store_ + ".tmp"));
  EXPECT_EQ(QueryValue(key, "Options"), (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
