// registry_store.cpp: the store file on disk: finding it, reading it, setting
// a damaged one aside, and replacing it without ever leaving it torn.
//
// Writers serialise on an exclusive flock of user.reg.lock (a separate file,
// because user.reg itself is replaced by rename and a lock on it would be a
// lock on the old file). Under the lock a writer re-reads user.reg, applies
// its change, writes user.reg.tmp, fsyncs it, renames it over user.reg and
// fsyncs the directory. A process killed anywhere in this leaves user.reg
// holding the old or the new contents; the kernel drops its lock, and the next
// writer discards the stale user.reg.tmp. A write that fails (a full disk, a
// file-size limit, a directory that refuses it, a name taken by something
// else) removes its user.reg.tmp, leaves user.reg as it was, answers with the
// Win32 code closest to the errno and says on stderr, in one line, what it
// could not do to which file and the system's reason.
//
// Readers take no lock: rename is atomic, so opening user.reg always yields a
// whole file, old or new. That keeps reads from waiting behind a writer's
// fsyncs and lets a store in a read-only directory still be read. Only a
// reader that finds the file damaged takes the writers' lock, reads again (a
// writer may have replaced it in between) and, if it is still damaged, moves
// it aside.
#include "win32/registry_store.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/registry_file.h"
#include "win32/registry_test_hooks.h"
#include "win32/system_errors.h"

namespace {

struct RegistryStoreState {
  RegistryWriteHook writeHook = nullptr;  // tests only: called at every step of a write
} theRegistryStore;

constexpr int kMaxKeptAsideNames = 1000;  // user.reg.corrupt-<time>, -2, -3, ... before giving up

void ReachStep(RegistryWriteStep step) {
  if (theRegistryStore.writeHook) theRegistryStore.writeHook(step);
}

// What kept a write from being done, for its line on stderr.
struct StoreFailure {
  int error = 0;            // the errno; 0 while nothing failed
  const char* doing = "";   // "creating", "writing", ...
  std::string path;         // what it was done to
  const char* after = "";   // the rest of the phrase, if any
  bool changed = false;     // user.reg holds the new contents all the same (only their durability failed)
};

LONG Failed(StoreFailure& failure, int error, const char* doing, const std::string& path, const char* after = "") {
  failure.error = error;
  failure.doing = doing;
  failure.path = path;
  failure.after = after;
  return Win32ErrorOfErrno(error);
}

void SayFailure(const RegistryStorePaths& paths, const StoreFailure& failure) {
  std::fprintf(stderr, "quorvellan: registry: %s %s: %s %s%s: %s\n", paths.file.c_str(),
               failure.changed ? "was changed but may not survive a crash" : "was not changed", failure.doing,
               failure.path.c_str(), failure.after, std::strerror(failure.error));
}

// SIGXFSZ ignored while it lives: a write past the file-size limit
// (RLIMIT_FSIZE) then fails with EFBIG like any other failed write, instead of
// ending the process with user.reg.tmp left behind.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    ignore_.sa_handler = SIG_IGN;
    sigemptyset(&ignore_.sa_mask);
    restore_ = sigaction(SIGXFSZ, &ignore_, &saved_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (!restore_) return;
    sigaction(SIGXFSZ, &ignore_, nullptr);  // ignoring again drops one left pending where it is blocked
    sigaction(SIGXFSZ, &saved_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction ignore_{};
  struct sigaction saved_{};
  bool restore_ = false;
};

// A file descriptor closed when it goes out of scope.
struct FileDescriptor {
  int fd = -1;
  FileDescriptor() = default;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  // Closes now, reporting the error a deferred write may only show here.
  int Close() {
    const int result = close(fd);
    fd = -1;
    return result;
  }
};

LONG HomeDirectory(std::string& home) {
  const char* variable = std::getenv("HOME");
  if (variable && *variable) {
    home = variable;
    return ERROR_SUCCESS;
  }
  std::vector<char> buffer(4096);
  while (true) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error || !found || !found->pw_dir || !*found->pw_dir) return ERROR_PATH_NOT_FOUND;
    home = found->pw_dir;
    return ERROR_SUCCESS;
  }
}

bool IsDirectory(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates `directory` and any missing directory above it, each mode 0700.
LONG EnsureDirectory(const std::string& directory, StoreFailure& failure) {
  if (IsDirectory(directory)) return ERROR_SUCCESS;
  for (std::size_t cut = directory.find('/', 1);; cut = directory.find('/', cut + 1)) {
    const std::string prefix = directory.substr(0, cut);
    if (mkdir(prefix.c_str(), 0700) == 0) {
      // The umask may have taken bits off.
      if (chmod(prefix.c_str(), 0700) != 0) return Failed(failure, errno, "setting the mode of", prefix);
    } else if (errno != EEXIST) {
      return Failed(failure, errno, "making the directory", prefix);
    }
    if (cut == std::string::npos) break;
  }
  // Something of that name was there already: a file, or a link that leads nowhere or round in a loop.
  struct stat info{};
  if (stat(directory.c_str(), &info) != 0) return Failed(failure, errno, "opening the directory", directory);
  if (!S_ISDIR(info.st_mode)) return Failed(failure, ENOTDIR, "opening the directory", directory);
  return ERROR_SUCCESS;
}

LONG SyncDirectory(const std::string& directory, StoreFailure& failure) {
  FileDescriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || fsync(dir.fd) != 0) return Failed(failure, errno, "syncing the directory", directory);
  return ERROR_SUCCESS;
}

// The whole file: 0 or the errno; ENOENT too when a directory on the way is a file.
int ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return errno == ENOTDIR ? ENOENT : errno;
  char chunk[16384];
  while (true) {
    const ssize_t got = read(file.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    text.append(chunk, std::size_t(got));
  }
}

// 0 or the errno.
int WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    bytes += put;
    size -= std::size_t(put);
  }
  return 0;
}

// Holds the writers' lock for as long as it lives.
struct WritersLock {
  FileDescriptor file;

  LONG Take(const std::string& path, StoreFailure& failure) {
    file.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file.fd < 0) return Failed(failure, errno, "opening", path);
    while (flock(file.fd, LOCK_EX) != 0) {
      if (errno != EINTR) return Failed(failure, errno, "locking", path);
    }
    return ERROR_SUCCESS;
  }
};

// Moves the damaged user.reg to a name no file has yet; the caller holds the lock.
LONG KeepAside(const RegistryStorePaths& paths, StoreFailure& failure) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = paths.file + ".corrupt-" + stamp;
  for (int attempt = 1; attempt <= kMaxKeptAsideNames; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    int moved = renameat2(AT_FDCWD, paths.file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without no-replace renames: a hard link also refuses an existing name.
      moved = link(paths.file.c_str(), name.c_str());
      if (moved == 0 && unlink(paths.file.c_str()) != 0) {
        const int error = errno;
        unlink(name.c_str());
        return Failed(failure, error, "keeping aside", paths.file);
      }
    }
    if (moved == 0) {
      std::fprintf(stderr, "quorvellan: registry: %s could not be read; kept it as %s and started afresh\n",
                   paths.file.c_str(), name.c_str());
      return SyncDirectory(paths.directory, failure);
    }
    if (errno != EEXIST) return Failed(failure, errno, "keeping aside", paths.file);
  }
  return Failed(failure, EEXIST, "keeping aside", paths.file, " (every name for it is taken)");
}

// Reads user.reg with the writers' lock held: a damaged file is kept aside and
// the store reads as empty.
LONG ReadLocked(const RegistryStorePaths& paths, RegistryKey& root, StoreFailure& failure) {
  root = RegistryKey{};
  std::string text;
  const int error = ReadWholeFile(paths.file, text);
  if (error == ENOENT) return ERROR_SUCCESS;
  if (error != 0) return Failed(failure, error, "reading", paths.file);
  if (ParseRegistryText(text, root)) return ERROR_SUCCESS;
  root = RegistryKey{};
  return KeepAside(paths, failure);
}

// Writes `text` as the new user.reg; on failure user.reg is as it was and no
// user.reg.tmp is left.
LONG ReplaceFile(const RegistryStorePaths& paths, const std::string& text, StoreFailure& failure) {
  const FileSizeSignalIgnored fileSizeSignal;
  if (unlink(paths.temporary.c_str()) != 0 && errno != ENOENT) {  // left by a killed writer
    return Failed(failure, errno, "removing the stale", paths.temporary);
  }
  FileDescriptor temporary(open(paths.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (temporary.fd < 0) return Failed(failure, errno, "creating", paths.temporary);
  LONG result = fchmod(temporary.fd, 0600) == 0 ? ERROR_SUCCESS : Failed(failure, errno, "setting the mode of", paths.temporary);
  ReachStep(RegistryWriteStep::TemporaryOpened);
  // In two parts only so that a test can stop a write half done.
  const std::size_t half = text.size() / 2;
  int error = 0;
  if (result == ERROR_SUCCESS && (error = WriteAll(temporary.fd, text.data(), half)) != 0) {
    result = Failed(failure, error, "writing", paths.temporary);
  }
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::HalfWritten);
    if ((error = WriteAll(temporary.fd, text.data() + half, text.size() - half)) != 0) {
      result = Failed(failure, error, "writing", paths.temporary);
    }
  }
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::Written);
    if (fsync(temporary.fd) != 0) result = Failed(failure, errno, "syncing", paths.temporary);
  }
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::Synced);
    if (temporary.Close() != 0) result = Failed(failure, errno, "closing", paths.temporary);
  }
  if (result == ERROR_SUCCESS && rename(paths.temporary.c_str(), paths.file.c_str()) != 0) {
    result = Failed(failure, errno, "renaming", paths.temporary, " over it");
  }
  if (result != ERROR_SUCCESS) {
    unlink(paths.temporary.c_str());
    return result;
  }
  ReachStep(RegistryWriteStep::Renamed);
  // The new contents are in place; an error here means they may not survive a
  // crash, which the caller is told rather than assured of durability.
  result = SyncDirectory(paths.directory, failure);
  failure.changed = result != ERROR_SUCCESS;
  if (result == ERROR_SUCCESS) ReachStep(RegistryWriteStep::DirectorySynced);
  return result;
}

// UpdateRegistryStore once the store is found; `failure` says what went wrong on disk.
LONG Update(const RegistryStorePaths& paths, const RegistryChange& change, StoreFailure& failure) {
  LONG result = EnsureDirectory(paths.directory, failure);
  WritersLock lock;
  if (result == ERROR_SUCCESS) result = lock.Take(paths.lock, failure);
  if (result != ERROR_SUCCESS) return result;
  ReachStep(RegistryWriteStep::Locked);
  RegistryKey root;
  result = ReadLocked(paths, root, failure);
  if (result != ERROR_SUCCESS) return result;
  bool changed = false;
  result = change(root, changed);
  if (result != ERROR_SUCCESS || !changed) return result;
  return ReplaceFile(paths, FormatRegistryText(root), failure);
}

}  // namespace

void SetRegistryWriteHook(RegistryWriteHook hook) { theRegistryStore.writeHook = hook; }

LONG LocateRegistryStore(RegistryStorePaths& paths) {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const LONG found = HomeDirectory(base);
    if (found != ERROR_SUCCESS) return found;
    base += "/.config";
  }
  paths.directory = base + "/quorvellan";
  paths.file = paths.directory + "/user.reg";
  paths.lock = paths.file + ".lock";
  paths.temporary = paths.file + ".tmp";
  return ERROR_SUCCESS;
}

LONG ReadRegistryStore(RegistryKey& root) {
  root = RegistryKey{};
  RegistryStorePaths paths;
  LONG result = LocateRegistryStore(paths);
  if (result != ERROR_SUCCESS) return result;
  std::string text;
  const int error = ReadWholeFile(paths.file, text);
  if (error == ENOENT) return ERROR_SUCCESS;
  if (error != 0) return Win32ErrorOfErrno(error);
  if (ParseRegistryText(text, root)) return ERROR_SUCCESS;

  WritersLock lock;
  StoreFailure failure;
  result = lock.Take(paths.lock, failure);
  if (result == ERROR_SUCCESS) result = ReadLocked(paths, root, failure);
  if (result != ERROR_SUCCESS) {
    // Left where it is (a writer will refuse to replace it too); reads as empty meanwhile.
    std::fprintf(stderr, "quorvellan: registry: %s could not be read and could not be kept aside (%s %s%s: %s)\n",
                 paths.file.c_str(), failure.doing, failure.path.c_str(), failure.after, std::strerror(failure.error));
    root = RegistryKey{};
  }
  return ERROR_SUCCESS;
}

LONG UpdateRegistryStore(const RegistryChange& change) {
  RegistryStorePaths paths;
  const LONG located = LocateRegistryStore(paths);
  if (located != ERROR_SUCCESS) {
    std::fprintf(stderr, "quorvellan: registry: the store was not changed: no home directory is known\n");
    return located;
  }
  StoreFailure failure;
  const LONG result = Update(paths, change, failure);
  if (failure.error != 0) SayFailure(paths, failure);
  return result;
}
