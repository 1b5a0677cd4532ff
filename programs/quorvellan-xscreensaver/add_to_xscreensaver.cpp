// add_to_xscreensaver.cpp: the file side of --add-to-xscreensaver.
#include "add_to_xscreensaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "programs_list.h"

namespace {

// Adds the launcher to the user's .xscreensaver file and reports the result. AddToXScreenSaver
// finds the real path, reads the user's text and the system defaults with ReadAll, and lets
// AddToProgramsList work out the new text. Only when an entry was added does it write, first the
// backup and then the file, both through WriteReplacing. Failures travel through errno, so it has
// to be read before another call can change it.
void Say(const std::string& line) { std::fprintf(stderr, "quorvellan-xscreensaver: %s\n", line.c_str()); }

std::string Why() { return std::strerror(errno); }

// The file's text; nullopt with errno set when it cannot be read.
std::optional<std::string> ReadAll(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, std::size_t(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0) {
      // close may overwrite errno, and the caller tells a missing file from an unreadable one by
      // it.
      const int saved = errno;
      close(fd);
      errno = saved;
      return std::nullopt;
    } else {
      break;
    }
  }
  close(fd);
  return text;
}

// `text` as the file at `path`, which it replaces whole or not at all: a
// temporary file in the same folder, written out, then renamed over it.
bool WriteReplacing(const std::string& path, const std::string& text, mode_t mode, std::string& problem) {
  // mkstemp overwrites the six X's in place, so this string then holds the real name for rename
  // and unlink.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    problem = "cannot make a temporary file beside " + path + ": " + Why();
    return false;
  }
  std::size_t written = 0;
  // mkstemp makes the file private to its owner; fchmod sets the wanted mode exactly, as the umask
  // does not apply to it.
  bool ok = fchmod(fd, mode) == 0;
  while (ok && written < text.size()) {
    const ssize_t put = write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    // write may take only part of the text, so the next round goes on from here.
    if (ok) written += std::size_t(put);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  const int saved = errno;
  // close stands first so that the descriptor is released even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  problem = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
  unlink(temporary.c_str());
  return false;
}

}  // namespace

int AddToXScreenSaver(const std::string& launcher) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    Say("HOME is not set, so there is no ~/.xscreensaver to add Quorvellan to");
    return 1;
  }
  std::string path = std::string(home) + "/.xscreensaver";
  // A link (dotfiles kept elsewhere) stays a link: the file it names is the one replaced.
  if (char* target = realpath(path.c_str(), nullptr)) {
    // From here on the backup, the temporary files and the messages all go by the resolved path.
    path = target;
    std::free(target);
  }
  std::optional<std::string> user = ReadAll(path);
  mode_t mode = 0644;
  if (user) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    Say("cannot read " + path + ": " + Why() + "; it is left as it was");
    return 1;
  } else {
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the new
    // file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // Only a file without a list of its own takes the system's.
  std::string defaults;
  if (std::optional<std::string> text = ReadAll(kSystemDefaults)) {
    defaults = std::move(*text);
  } else if (!user) {
    Say(std::string("cannot read the system's list in ") + kSystemDefaults + ": " + Why() +
        "; the new file lists Quorvellan alone (the daemon adds the system's savers back)");
  }
  const ProgramsEdit edit = AddToProgramsList(user, defaults, launcher);
  const std::string select = "xscreensaver-command -select " + std::to_string(edit.position);
  switch (edit.outcome) {
    case ProgramsEdit::Outcome::AlreadyThere:
      std::printf("Quorvellan is already number %d in the programs: list of %s (%s); nothing changed.\n"
                  "To try it now, with the daemon running: %s\n",
                  edit.position, path.c_str(), edit.existing.c_str(), select.c_str());
      // Returning before any write also keeps an earlier .bak from being overwritten by a repeated
      // run.
      return 0;
    case ProgramsEdit::Outcome::AlreadyThereDisabled:
      std::printf("Quorvellan is number %d in the programs: list of %s, but disabled (%s); nothing changed.\n"
                  "Enable it in xscreensaver-settings to have it chosen at random. To try it now: %s\n",
                  edit.position, path.c_str(), edit.existing.c_str(), select.c_str());
      return 0;
    case ProgramsEdit::Outcome::Added:
      break;
  }
  std::string problem;
  // The backup comes first, so if it fails the user's file has not been touched. An empty file
  // counts as existing and is backed up too.
  if (user && !WriteReplacing(path + ".bak", *user, mode, problem)) {
    Say(problem + "; " + path + " is left as it was");
    return 1;
  }
  if (!WriteReplacing(path, edit.text, mode, problem)) {
    Say(problem + "; it is left as it was");
    return 1;
  }
  if (user) {
    std::printf("Added Quorvellan to the programs: list of %s, as number %d (the file as it was: %s.bak).\n",
                path.c_str(), edit.position, path.c_str());
  } else {
    std::printf("Created %s with the system's programs: list and Quorvellan, as number %d.\n", path.c_str(),
                edit.position);
  }
  std::printf("To try it now, with the daemon running: %s\n", select.c_str());
  return 0;
}
