// renderer_probe.cpp: the device-node check and the probe child of the
// renderer choice. The probe is a child started afresh (posix_spawn, not a
// bare fork): this process may have threads, and the child must load a
// driver.
#include "gl/renderer_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "gl/renderer_choice.h"

extern char** environ;

namespace {

constexpr std::size_t MaxRendererName = 256;

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Reads what the child writes until it closes its end, the name grows too
// long, or the time is up. False on the time limit.
bool ReadUntilClosed(int fd, int timeoutMs, std::string& text) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  char buffer[128];
  for (;;) {
    const long left = timeoutMs - MillisecondsSince(start);
    if (left <= 0) return false;
    pollfd watch{fd, POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (text.size() + static_cast<std::size_t>(got) > MaxRendererName) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool HasGpuDeviceNode(const char* devRoot) {
  const std::string root = devRoot;
  if (Exists(root + "/nvidia0") || Exists(root + "/nvidiactl")) return true;
  DIR* dri = opendir((root + "/dri").c_str());
  if (!dri) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

bool ProbeRenderer(const char* program, int timeoutMs, std::string& renderer) {
  renderer.clear();
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

  // The child's environment: ours, with the probe's variable.
  std::string setting = std::string(GlProbeVariable) + "=";
  const std::size_t nameLength = setting.size();
  setting += "1";
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, setting.c_str(), nameLength) != 0) environment.push_back(*entry);
  }
  environment.push_back(setting.data());
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* arguments[] = {const_cast<char*>(program), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return false;
  }

  std::string text;
  const bool closed = ReadUntilClosed(pipeEnds[0], timeoutMs, text);
  close(pipeEnds[0]);
  if (!closed) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!closed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return false;
  renderer = text;
  return true;
}

