// process_child.h: runs part of a test in a forked child, for what cannot
// happen in the test process itself (ending it, faulting), and reports how
// the child ended and what it wrote. The child reports through its exit code
// and output only: a GoogleTest assertion in it would go unseen.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildEnd {
  bool exited;      // ended through exit/_exit (else killed by a signal)
  int exitCode;     // when exited
  int signal;       // when not
  std::string out;  // everything it wrote on stdout
  std::string err;  // and on stderr
  bool timedOut;    // still running at the time limit, and killed then (SIGKILL)
};

// The exit code of a child whose body returned instead of ending the process.
inline constexpr int kChildBodyReturned = 99;

// `limit` bounds the child's run from the parent's side: a child still
// running then is killed, so that a test of something that must not hang
// can say so within seconds, rather than at the child's own alarm.
template <class Body>
ChildEnd RunInChild(Body body, std::chrono::milliseconds limit = std::chrono::seconds(90)) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {false, -1, -1, "", "pipe failed", false};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};  // dying of a signal is expected: leave no core files
    setrlimit(RLIMIT_CORE, &noCore);
    alarm(60);  // a child that hangs dies of SIGALRM rather than stalling the run
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]), close(outPipe[1]), close(errPipe[0]), close(errPipe[1]);
    body();
    std::fflush(nullptr);
    _exit(kChildBodyReturned);
  }
  close(outPipe[1]), close(errPipe[1]);
  ChildEnd end{};
  pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&end.out, &end.err};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int open = 2; open > 0;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // After the kill the pipes close with the child: wait for that without a limit.
    const int wait = end.timedOut ? -1 : int(std::max<long long>(left.count(), 0));
    const int ready = poll(streams, 2, wait);
    if (ready == 0) {
      kill(child, SIGKILL);
      end.timedOut = true;
      continue;
    }
    if (ready < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, std::size_t(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  end.exited = WIFEXITED(status);
  end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}
