// registry_store_test.cpp: the store file itself: where it lives and with
// which modes, damaged files kept aside (keys too deep among them), two
// writers at once, a writer killed at every step of a write, and every way a
// directory, a file in the way, a size limit or a disk can refuse a write:
// the caller is told, user.reg is as it was and no user.reg.tmp is left.
#include <csignal>
#include <cstring>
#include <ctime>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "process_child.h"
#include "registry_test_support.h"
#include "win32/registry_file.h"
#include "win32/registry_store.h"

namespace {

using RegistryStoreTest = RegistryTest;

// KeptAside tells decoys from kept files by this text alone, so a test's damaged sample must never
// equal it.
constexpr char kDecoy[] = "a file the store must not overwrite";

// The files kept aside by the store (not the test's decoys).
std::vector<std::string> KeptAside(const std::string& directory) {
  std::vector<std::string> kept;
  for (const std::string& name : ListTree(directory)) {
    const std::string path = directory + "/" + name;
    // rfind with position 0 can match only at the start, so this is a prefix test. FileBytes gives
    // an optional, and an empty one differs from the decoy text, so a file that cannot be read is
    // still listed.
    if (name.rfind("user.reg.corrupt-", 0) == 0 && FileBytes(path) != kDecoy) kept.push_back(path);
  }
  return kept;
}

// The names the store picks first for a damaged file in the next few seconds.
std::vector<std::string> FirstKeptAsideNames(const std::string& store) {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  // The store reads the clock later than this does, so the names for now, now + 1 and now + 2 are
  // all returned. A slower run still passes, but then meets no name already taken.
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // The stamp is in local time: 7:08:09 on 6 May 2024 gives "20240506-070809", 15 characters.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    names.push_back(store + ".corrupt-" + stamp);
  }
  return names;
}

// Counts newlines, not pieces of text: "a\nb" gives 1, and a last line without its newline is not
// counted.
std::size_t LineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// The mask drops the file type and keeps the permission, set-id and sticky bits. When stat fails
// the expectation is recorded and the zeroed struct makes the result 0.
mode_t ModeOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The table walks down the choice of directory: XDG_CONFIG_HOME counts only when it is an absolute
// path, then comes a non-empty HOME, then the home directory in the password entry.
TEST_F(RegistryStoreTest, LivesUnderTheUserConfigurationDirectory) {
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // Copied at once, because getpwuid returns static storage that a later call may overwrite.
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
    // An empty variable and an unset one are separate cases, and setenv cannot take a null value,
    // hence the two calls.
    c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    RegistryStorePaths paths;
    ASSERT_EQ(LocateRegistryStore(paths), ERROR_SUCCESS);
    EXPECT_EQ(paths.file, c.file);
    EXPECT_EQ(paths.lock, c.file + ".lock");
  }
}

TEST_F(RegistryStoreTest, CreatesItsDirectoriesAndFilesForTheUserAlone) {
  // Neither "not" nor "yet" exists, so the store has to make several levels of directory, and the
  // outermost is checked as well as its own.
  const std::string config = config_ + "/not/yet";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const mode_t umaskBefore = umask(0);  // the modes must not depend on it
  HKEY key = nullptr;
  const LONG created = CreateKey(kSaverKey, key);
  // Put back before the assertion, which returns from the test on failure and would otherwise
  // leave the process with a umask of 0.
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
  // This first write leaves the store's directory in place for the decoys and samples below.
  ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The first sample breaks off inside a value's name. The second needs an explicit length because
  // it begins with a null byte; its 11 bytes are the ten written out plus the literal's own
  // terminator.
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
    // The second open falls in the same capture as the first. With the damaged file already moved
    // away it must add no message, so the single line counted below covers both calls.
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
    // The expected set grows with each round: one sample when i is 0, both when i is 1. Both sides
    // are sorted because the order of the kept names need not be the order of the damage.
    std::vector<std::string> expected(damaged, damaged + i + 1);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(LineCount(said), 1u) << said;
    const bool namesTheNewOne =
        std::any_of(kept.begin(), kept.end(), [&](const std::string& path) {
          // The space after the path stops a name from matching where it is only the beginning of
          // a longer one. Comparing the bytes makes sure that the file named is this round's and
          // not an earlier one.
          return said.find(path + " ") != std::string::npos && FileBytes(path) == damaged[i];
        });
    EXPECT_TRUE(namesTheNewOne) << said;

    // The next write starts afresh.
    ASSERT_EQ(CreateKey("Fresh", key), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key, "n", REG_DWORD, {BYTE(i), 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    RegistryKey root;
    ASSERT_TRUE(ParseRegistryText(FileBytes(store_).value_or(""), root));
    // Exactly one subkey shows that nothing written before the damage has come back, neither the
    // saver's key nor anything from the earlier round.
    ASSERT_EQ(root.subkeys.size(), 1u);
    EXPECT_EQ(root.subkeys[0].name, "Fresh");
  }
  for (const std::string& decoy : decoys) EXPECT_EQ(FileBytes(decoy), kDecoy) << decoy;
}

TEST_F(RegistryStoreTest, AWriterFindingADamagedFileKeepsItAsideToo) {
  std::filesystem::create_directories(directory_);
  // The text is rooted at HKEY_LOCAL_MACHINE, and the test expects the store to treat it as
  // damaged. Here the first call to meet it is a write, which must succeed and still leave these
  // bytes in the kept file.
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

// Each writer creates the key, sets one value and closes the key again on every round. If one
// writer saved over a state it had read before the other's change, a value would be missing from
// the final count.
TEST_F(RegistryStoreTest, TwoWritersAtOnceKeepBothTheirChanges) {
  constexpr int kValuesEach = 40;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  auto writer = [&](char who) {
    return [&, who] {
      // A read meets the end of the pipe only when no process holds the writing end, so each child
      // has to close its own copy or it would wait for ever.
      close(start[1]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) return 100;  // both begin when the parent closes the pipe
      int failures = 0;
      for (int i = 0; i < kValuesEach; ++i) {
        HKEY key = nullptr;
        // Each comparison adds 0 or 1. With three calls in 40 rounds the sum is at most 120, which
        // fits the eight bits of an exit status.
        failures += CreateKey(kSaverKey, key) != ERROR_SUCCESS;
        const std::string name = std::string(1, who) + std::to_string(i);
        failures += SetValue(key, name.c_str(), REG_DWORD, {BYTE(who), BYTE(i), 0, 0}) != ERROR_SUCCESS;
        failures += RegCloseKey(key) != ERROR_SUCCESS;
      }
      return failures;
    };
  };
  // Empties the stdio buffers before forking, so that the children inherit no pending output which
  // a flush of theirs would write a second time.
  std::fflush(nullptr);
  pid_t children[2];
  const char names[2] = {'a', 'b'};
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    // _exit keeps the child from running on into the rest of the test and from running the
    // parent's exit handlers.
    if (children[c] == 0) _exit(writer(names[c])());
    ASSERT_GT(children[c], 0);
  }
  close(start[0]);
  // Closing the last writing end is the starting signal: both children's reads then return 0.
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
  // 80 values in all, a0 to a39 and b0 to b39.
  EXPECT_EQ(saver->values.size(), 2u * kValuesEach);
  for (char who : names) {
    for (int i = 0; i < kValuesEach; ++i) {
      const RegistryValue* value = FindRegistryValue(*saver, std::string(1, who) + std::to_string(i));
      ASSERT_NE(value, nullptr) << who << i;
      // The data repeats the name, so a value stored under the wrong name shows up too: a5 must
      // hold 0x61, 5, 0, 0.
      EXPECT_EQ(value->data, (std::vector<BYTE>{BYTE(who), BYTE(i), 0, 0}));
    }
  }
}

TEST_F(RegistryStoreTest, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
  // The two contents differ in both length and fill, so a mixture of old and new bytes equals
  // neither.
  const std::vector<BYTE> before(3000, 0x11);
  const std::vector<BYTE> after(5000, 0x22);
  struct Case {
    RegistryWriteStep step;
    // The rename is the turning point. Until then the new bytes are only in the temporary file and
    // a reader sees the old value; from Renamed on it sees the new one.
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
    // Written afresh for each case, since the cases killed after the rename leave the new contents
    // behind.
    ASSERT_EQ(SetValue(key, "Options", REG_BINARY, before), ERROR_SUCCESS);
    static RegistryWriteStep killAt;  // read by the hook, which cannot capture
    // Set before the fork, so the child's copy already holds the step.
    killAt = c.step;
    const int ended = InChild([&] {
      // The hook is installed in the child only, so the parent's own writes in this loop run to
      // their end.
      SetRegistryWriteHook([](RegistryWriteStep step) {
        // SIGKILL cannot be caught, so no destructor or cleanup code of the writer gets to run.
        if (step == killAt) raise(SIGKILL);
      });
      SetValue(key, "Options", REG_BINARY, after);
      return 0;
    });
    // 128 + 9 = 137. If the step were never reached the child would return 0 and fail here, so
    // each case also proves that its step is reported.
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
  // A plain file stands where the configuration directory should be, so no directory can be made
  // below it.
  PutFile(config_ + "/plain file", "not a directory");
  setenv("XDG_CONFIG_HOME", (config_ + "/plain file").c_str(), 1);
  // Starts as a non-null value so that the check below can tell that a failed create sets the
  // handle to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(CreateKey(kSaverKey, key), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // Reading is milder than writing: a store that cannot be there counts as one without the key,
  // not as a bad path.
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
    // Nobody becomes the owner, so it is the owner bits of the modes that decide what the child
    // may do.
    for (const std::string& path : {config_, directory_, store_, store_ + ".lock"}) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
  }
  // 0500 lets the owner list and enter the directory but not create, rename or remove anything in
  // it.
  ASSERT_EQ(chmod(directory_.c_str(), 0500), 0);
  const int wrong = InChild([&] {
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 100;
    int failures = SetValue(key, "Options", REG_BINARY, {4}) != ERROR_ACCESS_DENIED;
    HKEY created = nullptr;
    failures += CreateKey("Control Panel\\New", created) != ERROR_ACCESS_DENIED;
    // The key was opened before the fork, and reading through it must still give the old value
    // after both refusals.
    failures += QueryValue(key, "Options") != std::vector<BYTE>{1, 2, 3};
    return failures;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(FileBytes(store_), bytesBefore);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, KeysDeeperThanWindowsAllowsMakeTheFileDamaged) {
  // The depth counts the names below HKEY_CURRENT_USER. The table brackets the limit: 512 is the
  // last depth accepted and 513 the first refused.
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
    // Files kept from the previous case are removed so that each case counts from none.
    for (const std::string& kept : KeptAside(directory_)) std::filesystem::remove(kept);
    const std::string text = deepText(c.depth);
    PutFile(store_, text);
    std::string path = "deep";
    // Starts at 1 because the path already has one name. It is capped at 512 so that for depths
    // 513 and 100000 the path asked for is itself within the limit, and the error comes from the
    // damaged file and not from the path.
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
    // Compared inside EXPECT_TRUE so that a failure does not print both texts; at depth 100000 the
    // names alone take 500,000 characters.
    EXPECT_TRUE(FileBytes(kept[0]) == text);
    EXPECT_EQ(LineCount(said), 1u) << said;
    EXPECT_NE(said.find(kept[0]), std::string::npos) << said;
    ASSERT_EQ(CreateKey(kSaverKey, key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
}

// [SECTION] Refused writes

// What is at `path`, told apart well enough to see any change: a file's
// bytes, a link's target, a directory's entries, or the error that lstat gives.
std::string StateOf(const std::string& path) {
  struct stat info{};
  // lstat looks at the link itself. A link to itself is therefore described by its target, where
  // stat would only give ELOOP.
  if (lstat(path.c_str(), &info) != 0) return std::string("missing: ") + std::strerror(errno);
  if (S_ISLNK(info.st_mode)) {
    char target[4096] = {};
    // readlink adds no terminator, so its result is the length. A failure gives -1, which is
    // raised to 0 and yields an empty target.
    return "link to " + std::string(target, std::size_t(std::max<ssize_t>(0, readlink(path.c_str(), target, sizeof target))));
  }
  if (S_ISDIR(info.st_mode)) {
    std::string entries = "directory:";
    for (const std::string& name : ListTree(path)) entries += " " + name;
    return entries;
  }
  // The mode is printed in decimal, so 0600 appears as 384. That is enough here, since states are
  // only compared with each other.
  return "file of mode " + std::to_string(info.st_mode & 07777) + ": " + FileBytes(path).value_or("(unreadable)");
}

// Where a layout is made: the store as it is, or a file system of its own
// in the child's mount namespace (a full one, a read-only one).
enum class Mount { None, FullFileSystem, ReadOnlyFileSystem };

struct RefusedWrite {
  const char* what;
  Mount mount;
  // A plain function pointer, so the layouts are lambdas without captures and get the directory as
  // their argument; null means nothing to arrange.
  void (*arrange)(const std::string& directory);  // as root (or the user), after the first write
  rlim_t fileSizeLimit;                            // RLIM_INFINITY: none
  LONG expected;                                   // the write's result
  int reason;                                      // the errno whose text the line on stderr gives
};

constexpr uid_t kNobody = 65534;

// Everything below `path` to `owner`, links themselves included.
void GiveTree(const std::string& path, uid_t owner) {
  // lchown changes a link and not what it points to; chown on a link to itself would fail with
  // ELOOP.
  lchown(path.c_str(), owner, owner);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
    lchown(entry.path().c_str(), owner, owner);
}

// Writes the saver's key, arranges the layout, tries a bigger write as a user
// to whom the layout applies (as root: nobody, whom permissions bind; root
// again to look) and reports on stdout: the write's result, whether user.reg
// and user.reg.tmp are as before, whether SIGXFSZ has its old action back.
// Exit 0 when it could do all that, 100 + a step number when not.
int TryRefusedWrite(const RefusedWrite& c, const std::string& config) {
  const std::string directory = config + "/quorvellan", store = directory + "/user.reg";
  if (c.mount != Mount::None) {
    // Making the mounts private stops the ones made below from spreading to the parent's
    // namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 101;
    const char* size = c.mount == Mount::FullFileSystem ? "size=16k,mode=0755" : "mode=0755";
    // The new file system hides the real directory for this child alone and goes away with its
    // namespace.
    if (mount("tmpfs", config.c_str(), "tmpfs", 0, size) != 0) return 102;
  }
  HKEY key = nullptr;
  if (CreateKey(kSaverKey, key) != ERROR_SUCCESS || SetValue(key, "Options", REG_BINARY, {1, 2, 3}) != ERROR_SUCCESS)
    return 103;
  if (c.mount == Mount::FullFileSystem) {
    // Fill what is left of it; the next write needs more.
    std::FILE* filler = std::fopen((config + "/filler").c_str(), "wb");
    if (!filler) return 104;
    // Flushing after every byte hands it to the kernel at once, so a full file system ends the
    // loop at the first byte that does not fit.
    while (std::fputc(0, filler) != EOF && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  // Must come before GiveTree, so that files and directories made by the layout also belong to
  // nobody.
  if (c.arrange) c.arrange(directory);
  const bool asRoot = geteuid() == 0;
  if (asRoot) GiveTree(config, kNobody);
  // Comes after every change to the tree, which a read-only mount would refuse. It takes two calls
  // because the first bind ignores the read-only flag; the remount then applies it to this mount
  // only.
  if (c.mount == Mount::ReadOnlyFileSystem &&
      (mount(config.c_str(), config.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
       mount(nullptr, config.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
    return 105;
  // Taken after the layout is arranged, so the baseline is the layout itself: a directory standing
  // as user.reg.tmp must still be there afterwards.
  const std::string storeBefore = StateOf(store), temporaryBefore = StateOf(store + ".tmp");

  // Only the effective ids change, group first while still root. The real user stays root, which
  // lets the child switch back below, there with the user first because changing the group needs
  // root again.
  if (asRoot && (setegid(kNobody) != 0 || seteuid(kNobody) != 0)) return 106;
  const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 107;
  // 20000 bytes exceed both the 16k file system (16384 bytes) and the 300-byte limit, so neither
  // has room for them.
  const LONG result = SetValue(key, "Options", REG_BINARY, std::vector<BYTE>(20000, 0x33));
  struct sigaction fileSize{};
  // With a null new action sigaction only reports the current one and changes nothing.
  sigaction(SIGXFSZ, nullptr, &fileSize);
  if (asRoot && (seteuid(0) != 0 || setegid(0) != 0)) return 108;

  // ExpectRefused reads these four numbers back with the same format, so the two must change
  // together. Both states are looked at as the user who took the earlier ones.
  std::printf("%ld %d %d %d\n", long(result), StateOf(store) == storeBefore,
              StateOf(store + ".tmp") == temporaryBefore, fileSize.sa_handler == SIG_DFL);
  return 0;
}

void ExpectRefused(const RefusedWrite& c, const std::string& config) {
  SCOPED_TRACE(c.what);
  const ChildEnd end = RunInChild([&] {
    const int code = TryRefusedWrite(c, config);
    // _exit does not flush stdio, so without this the report could be lost.
    std::fflush(nullptr);
    _exit(code);
  });
  // A write that let SIGXFSZ take its default action would end the child and show here as a
  // signal.
  ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
  // A code from 101 to 108 means that the layout could not be set up or left again, not that the
  // store misbehaved.
  ASSERT_EQ(end.exitCode, 0) << end.err;
  long result = 0;
  int storeKept = 0, noTemporaryLeft = 0, signalRestored = 0;
  ASSERT_EQ(std::sscanf(end.out.c_str(), "%ld %d %d %d", &result, &storeKept, &noTemporaryLeft, &signalRestored), 4)
      << end.out;
  EXPECT_EQ(result, c.expected);
  EXPECT_TRUE(storeKept) << "user.reg changed";
  EXPECT_TRUE(noTemporaryLeft) << "user.reg.tmp left or changed";
  EXPECT_TRUE(signalRestored) << "SIGXFSZ kept another action";
  // One line naming the store and the system's reason.
  EXPECT_EQ(LineCount(end.err), 1u) << end.err;
  // The space after the name keeps user.reg.tmp and user.reg.lock from passing as the store.
  EXPECT_NE(end.err.find(config + "/quorvellan/user.reg "), std::string::npos) << end.err;
  EXPECT_NE(end.err.find(std::strerror(c.reason)), std::string::npos) << end.err;
}

// Empties `config` whatever a layout left in it.
void ClearTree(const std::string& config) {
  std::error_code ignored;
  // Gives the owner full rights on each directory before the iterator steps into it, since a
  // directory left at 0500 would not let its entries be deleted. Links are skipped because
  // permissions would follow them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(config, ignored))
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
  // Only the entries are removed; the directory itself stays for the next layout.
  for (const auto& entry : std::filesystem::directory_iterator(config, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

TEST_F(RegistryStoreTest, AWriteRefusedByTheFilesAroundItIsToldAndChangesNothing) {
  const RefusedWrite cases[] = {
      {"read-only directory", Mount::None, [](const std::string& d) { chmod(d.c_str(), 0500); }, RLIM_INFINITY,
       ERROR_ACCESS_DENIED, EACCES},
      {"read-only directory without the lock file yet", Mount::None,
       [](const std::string& d) {
         // With the lock file gone the store would have to create it in a directory that takes no
         // new files, whereas in the case above the lock file is already there.
         unlink((d + "/user.reg.lock").c_str());
         chmod(d.c_str(), 0500);
       },
       RLIM_INFINITY, ERROR_ACCESS_DENIED, EACCES},
      {"unreadable user.reg", Mount::None, [](const std::string& d) { chmod((d + "/user.reg").c_str(), 0); },
       RLIM_INFINITY, ERROR_ACCESS_DENIED, EACCES},
      {"a directory as user.reg", Mount::None,
       [](const std::string& d) {
         unlink((d + "/user.reg").c_str());
         mkdir((d + "/user.reg").c_str(), 0700);
       },
       RLIM_INFINITY, ERROR_DIRECTORY_NOT_SUPPORTED, EISDIR},
      {"a directory as user.reg.lock", Mount::None,
       [](const std::string& d) {
         unlink((d + "/user.reg.lock").c_str());
         mkdir((d + "/user.reg.lock").c_str(), 0700);
       },
       RLIM_INFINITY, ERROR_DIRECTORY_NOT_SUPPORTED, EISDIR},
      {"a directory as user.reg.tmp", Mount::None,
       [](const std::string& d) { mkdir((d + "/user.reg.tmp").c_str(), 0700); }, RLIM_INFINITY,
       ERROR_DIRECTORY_NOT_SUPPORTED, EISDIR},
      {"user.reg a link to itself", Mount::None,
       [](const std::string& d) {
         // The target is relative and resolves in the link's own directory, so it leads back to
         // the link.
         unlink((d + "/user.reg").c_str());
         symlink("user.reg", (d + "/user.reg").c_str());
       },
       RLIM_INFINITY, ERROR_CANT_RESOLVE_FILENAME, ELOOP},
      {"user.reg.lock a link to itself", Mount::None,
       [](const std::string& d) {
         unlink((d + "/user.reg.lock").c_str());
         symlink("user.reg.lock", (d + "/user.reg.lock").c_str());
       },
       RLIM_INFINITY, ERROR_CANT_RESOLVE_FILENAME, ELOOP},
      {"the store's directory a link to itself", Mount::None,
       [](const std::string& d) {
         // The real directory is only moved aside, and any path through the link then fails with
         // ELOOP. StateOf records that same error before and after the write.
         rename(d.c_str(), (d + ".real").c_str());
         symlink("quorvellan", d.c_str());
       },
       RLIM_INFINITY, ERROR_CANT_RESOLVE_FILENAME, ELOOP},
      // No file of the process may grow past 300 bytes; SIGXFSZ keeps its default action, death.
      {"a file-size limit", Mount::None, nullptr, 300, ERROR_FILE_TOO_LARGE, EFBIG},
  };
  for (const RefusedWrite& c : cases) {
    ExpectRefused(c, config_);
    // These layouts are made in the real directory, so what one leaves behind would reach the
    // next.
    ClearTree(config_);  // a plain store again for the next layout
  }
}

TEST_F(RegistryStoreTest, AWriteRefusedByAFullOrReadOnlyFileSystemIsToldAndChangesNothing) {
  // Tries the same mounts as TryRefusedWrite in a child, which leaves the test's own namespace
  // alone, and skips the test where they are not permitted.
  const ChildEnd probe = RunInChild([&] {
    _exit(unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tmpfs", config_.c_str(), "tmpfs", 0, "size=16k") == 0
              ? 0
              : 1);
  });
  if (!probe.exited || probe.exitCode != 0)
    GTEST_SKIP() << "no mount namespace of its own for this process (needs root): no small file system to fill";
  const RefusedWrite cases[] = {
      {"a full file system", Mount::FullFileSystem, nullptr, RLIM_INFINITY, ERROR_DISK_FULL, ENOSPC},
      {"a read-only file system", Mount::ReadOnlyFileSystem, nullptr, RLIM_INFINITY, ERROR_WRITE_PROTECT, EROFS},
  };
  // No ClearTree between the cases: all that they write lies on a file system that ends with the
  // child.
  for (const RefusedWrite& c : cases) ExpectRefused(c, config_);
}

}  // namespace
