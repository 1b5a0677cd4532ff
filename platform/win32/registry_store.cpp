// registry_store.cpp: the store file on disk: finding it, reading it, setting
// a damaged one aside, and replacing it without ever leaving it torn.
//
// Writers serialise on an exclusive flock of user.reg.lock (a separate file,
// because user.reg itself is replaced by rename and a lock on it would be a
// lock on the old file). Under the lock a writer re-reads user.reg, applies
// its change, writes user.reg.tmp, fsyncs it, renames it over user.reg and
// fsyncs the directory. A process killed anywhere in this leaves user.reg
// holding the old or the new contents; the kernel drops its lock, and the next
// writer discards the stale user.reg.tmp.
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
#include <cstdlib>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/registry_file.h"
#include "win32/registry_test_hooks.h"

namespace {

struct RegistryStoreState {
  RegistryWriteHook writeHook = nullptr;  // tests only: called at every step of a write
} theRegistryStore;

constexpr int kMaxKeptAsideNames = 1000;  // user.reg.corrupt-<time>, -2, -3, ... before giving up

void ReachStep(RegistryWriteStep step) {
  if (theRegistryStore.writeHook) theRegistryStore.writeHook(step);
}

LONG ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_BAD_PATHNAME;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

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
LONG EnsureDirectory(const std::string& directory) {
  if (IsDirectory(directory)) return ERROR_SUCCESS;
  for (std::size_t cut = directory.find('/', 1);; cut = directory.find('/', cut + 1)) {
    const std::string prefix = directory.substr(0, cut);
    if (mkdir(prefix.c_str(), 0700) == 0) {
      if (chmod(prefix.c_str(), 0700) != 0) return ErrorOfErrno(errno);  // the umask may have taken bits off
    } else if (errno != EEXIST) {
      return ErrorOfErrno(errno);
    }
    if (cut == std::string::npos) break;
  }
  return IsDirectory(directory) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

LONG SyncDirectory(const std::string& directory) {
  FileDescriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0 || fsync(dir.fd) != 0) return ErrorOfErrno(errno);
  return ERROR_SUCCESS;
}

// The whole file; ERROR_FILE_NOT_FOUND when it (or its directory) is missing.
LONG ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorOfErrno(errno);
  char chunk[16384];
  while (true) {
    const ssize_t got = read(file.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ErrorOfErrno(errno);
    if (got == 0) return ERROR_SUCCESS;
    text.append(chunk, std::size_t(got));
  }
}

LONG WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return ErrorOfErrno(errno);
    bytes += put;
    size -= std::size_t(put);
  }
  return ERROR_SUCCESS;
}

// Holds the writers' lock for as long as it lives.
struct WritersLock {
  FileDescriptor file;

  LONG Take(const std::string& path) {
    file.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file.fd < 0) return ErrorOfErrno(errno);
    while (flock(file.fd, LOCK_EX) != 0) {
      if (errno != EINTR) return ErrorOfErrno(errno);
    }
    return ERROR_SUCCESS;
  }
};

// Moves the damaged user.reg to a name no file has yet; the caller holds the lock.
LONG KeepAside(const RegistryStorePaths& paths) {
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
        return ErrorOfErrno(error);
      }
    }
    if (moved == 0) {
      std::fprintf(stderr, "quorvellan: registry: %s could not be read; kept it as %s and started afresh\n",
                   paths.file.c_str(), name.c_str());
      return SyncDirectory(paths.directory);
    }
    if (errno != EEXIST) return ErrorOfErrno(errno);
  }
  return ERROR_FILE_EXISTS;
}

// Reads user.reg with the writers' lock held: a damaged file is kept aside and
// the store reads as empty.
LONG ReadLocked(const RegistryStorePaths& paths, RegistryKey& root) {
  root = RegistryKey{};
  std::string text;
  const LONG read = ReadWholeFile(paths.file, text);
  if (read == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (read != ERROR_SUCCESS) return read;
  if (ParseRegistryText(text, root)) return ERROR_SUCCESS;
  root = RegistryKey{};
  return KeepAside(paths);
}

// Writes `text` as the new user.reg; on failure user.reg is as it was.
LONG ReplaceFile(const RegistryStorePaths& paths, const std::string& text) {
  if (unlink(paths.temporary.c_str()) != 0 && errno != ENOENT) return ErrorOfErrno(errno);  // left by a killed writer
  FileDescriptor temporary(open(paths.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (temporary.fd < 0) return ErrorOfErrno(errno);
  LONG result = fchmod(temporary.fd, 0600) == 0 ? ERROR_SUCCESS : ErrorOfErrno(errno);
  ReachStep(RegistryWriteStep::TemporaryOpened);
  // In two parts only so that a test can stop a write half done.
  const std::size_t half = text.size() / 2;
  if (result == ERROR_SUCCESS) result = WriteAll(temporary.fd, text.data(), half);
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::HalfWritten);
    result = WriteAll(temporary.fd, text.data() + half, text.size() - half);
  }
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::Written);
    if (fsync(temporary.fd) != 0) result = ErrorOfErrno(errno);
  }
  if (result == ERROR_SUCCESS) {
    ReachStep(RegistryWriteStep::Synced);
    if (temporary.Close() != 0) result = ErrorOfErrno(errno);
  }
  if (result == ERROR_SUCCESS && rename(paths.temporary.c_str(), paths.file.c_str()) != 0) {
    result = ErrorOfErrno(errno);
  }
  if (result != ERROR_SUCCESS) {
    unlink(paths.temporary.c_str());
    return result;
  }
  ReachStep(RegistryWriteStep::Renamed);
  // The new contents are in place; an error here means they may not survive a
  // crash, which the caller is told rather than assured of durability.
  result = SyncDirectory(paths.directory);
  if (result == ERROR_SUCCESS) ReachStep(RegistryWriteStep::DirectorySynced);
  return result;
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
  result = ReadWholeFile(paths.file, text);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  if (ParseRegistryText(text, root)) return ERROR_SUCCESS;

  WritersLock lock;
  result = lock.Take(paths.lock);
  if (result == ERROR_SUCCESS) result = ReadLocked(paths, root);
  if (result != ERROR_SUCCESS) {
    // Left where it is (a writer will refuse to replace it too); reads as empty meanwhile.
    std::fprintf(stderr, "quorvellan: registry: %s could not be read and could not be kept aside (error %ld)\n",
                 paths.file.c_str(), long(result));
    root = RegistryKey{};
  }
  return ERROR_SUCCESS;
}

LONG UpdateRegistryStore(const RegistryChange& change) {
  RegistryStorePaths paths;
  LONG result = LocateRegistryStore(paths);
  if (result == ERROR_SUCCESS) result = EnsureDirectory(paths.directory);
  WritersLock lock;
  if (result == ERROR_SUCCESS) result = lock.Take(paths.lock);
  if (result != ERROR_SUCCESS) return result;
  ReachStep(RegistryWriteStep::Locked);
  RegistryKey root;
  result = ReadLocked(paths, root);
  if (result != ERROR_SUCCESS) return result;
  bool changed = false;
  result = change(root, changed);
  if (result != ERROR_SUCCESS || !changed) return result;
  return ReplaceFile(paths, FormatRegistryText(root));
}
