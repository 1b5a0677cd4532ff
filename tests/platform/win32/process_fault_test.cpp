// process_fault_test.cpp: real processor faults in forked children reach the
// filter set with SetUnhandledExceptionFilter as exception records, and the
// filter's answer decides how the child goes on: a guard that longjmps back
// (as the saver's does), death by the signal, the exception code as exit
// status, or running the instruction again. Faults on threads other than the
// filter's are reported and end the process; after a jump out of a fault,
// ExitProcess ends the process without the atexit handlers.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <windows.h>

#include "process_child.h"

namespace {

constexpr int kGuardRan = 42;  // exit code of a child whose guard handler ran

// [SECTION] Faults. The sanitizers would stop the null write and the division
// themselves; the faults must reach the processor.

int* volatile theTarget;  // where the memory faults reach; volatile keeps the optimiser from seeing it
volatile int theDividend = 1;  // not a constant: GCC turns 1 / x into compares
volatile int theDivisor;
volatile int theSink;

__attribute__((noinline, no_sanitize("undefined"))) void WriteTarget() { *theTarget = 1; }
__attribute__((noinline, no_sanitize("undefined"))) void ReadTarget() { theSink = *theTarget; }
__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero() { theSink = theDividend / theDivisor; }
#if defined(__x86_64__) || defined(__i386__)
__attribute__((noinline)) void RunIllegalInstruction() { asm volatile("ud2"); }
#endif

// A page no access is allowed to.
int* ForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<int*>(page);
}

// A mapping of an empty file: reading it is a bus error.
int* PageBeyondItsFile() {
  const int file = memfd_create("quorvellan-empty", 0);
  void* page = file < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0);
  if (file >= 0) close(file);
  return page == MAP_FAILED ? nullptr : static_cast<int*>(page);
}

struct Fault {
  const char* what;
  void (*run)();
  int* target;
  DWORD code;
  const char* name;
  int signal;
  ULONG_PTR accessKind;  // for the memory faults: 0 read, 1 write
};

std::vector<Fault> Faults() {
  std::vector<Fault> faults = {
      {"null write", WriteTarget, nullptr, EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION", SIGSEGV, 1},
      {"forbidden read", ReadTarget, ForbiddenPage(), EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION", SIGSEGV, 0},
      {"read beyond a file", ReadTarget, PageBeyondItsFile(), EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR", SIGBUS, 0},
      {"integer division by zero", DivideByZero, nullptr, EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO", SIGFPE, 0},
  };
#if defined(__x86_64__) || defined(__i386__)
  faults.push_back({"ud2", RunIllegalInstruction, nullptr, EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION", SIGILL, 0});
#endif
  return faults;
}

bool IsMemoryFault(DWORD code) { return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR; }

// [SECTION] Filters

std::jmp_buf theGuardPoint;
EXCEPTION_RECORD theSeen;  // what the last filter call was given
int theFilterCalls;

// The saver's guard: report, and when told to run the handler, jump back to it.
LONG WINAPI GuardFilter(EXCEPTION_POINTERS* info) {
  ++theFilterCalls;
  theSeen = *info->ExceptionRecord;
  if (UnhandledExceptionFilter(info) == EXCEPTION_EXECUTE_HANDLER) std::longjmp(theGuardPoint, 1);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI SearchOnFilter(EXCEPTION_POINTERS*) {
  constexpr char kMark[] = "filter ran";
  (void)!write(STDOUT_FILENO, kMark, sizeof kMark - 1);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI ExecuteHandlerFilter(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

LONG WINAPI FaultingFilter(EXCEPTION_POINTERS* info) {
  SearchOnFilter(info);  // leaves its mark: a filter entered again would leave two
  theTarget = nullptr;
  WriteTarget();
  return EXCEPTION_EXECUTE_HANDLER;
}

// Opens the forbidden page and has the write done again.
LONG WINAPI OpeningFilter(EXCEPTION_POINTERS* info) {
  ++theFilterCalls;
  void* page = reinterpret_cast<void*>(info->ExceptionRecord->ExceptionInformation[1]);
  return mprotect(page, 4096, PROT_READ | PROT_WRITE) == 0 ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

bool FaultSignalBlocked() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    if (sigismember(&mask, signal)) return true;
  return false;
}

// [SECTION] Tests

TEST(FaultGuard, HandsFaultsToAGuardThatJumpsBack) {
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.what);
    ASSERT_TRUE(fault.run != ReadTarget || fault.target != nullptr) << "no page to fault on";
    const ChildEnd end = RunInChild([&] {
      theTarget = fault.target;
      SetUnhandledExceptionFilter(GuardFilter);
      // Twice: after the first jump out of the handler, the next fault must be caught as well.
      for (int round = 0; round < 2; ++round)
        if (setjmp(theGuardPoint) == 0) fault.run();
      const auto at = reinterpret_cast<std::uintptr_t>(theSeen.ExceptionAddress);
      const auto body = reinterpret_cast<std::uintptr_t>(fault.run);
      std::printf("calls %d code %08X flags %u in body %d blocked %d", theFilterCalls, unsigned(theSeen.ExceptionCode),
                  unsigned(theSeen.ExceptionFlags), int(at >= body && at < body + 4096), int(FaultSignalBlocked()));
      if (IsMemoryFault(theSeen.ExceptionCode))
        std::printf(" parameters %u kind %u address %p", unsigned(theSeen.NumberParameters),
                    unsigned(theSeen.ExceptionInformation[0]), reinterpret_cast<void*>(theSeen.ExceptionInformation[1]));
      std::fflush(stdout);
      _exit(kGuardRan);
    });
    ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
    EXPECT_EQ(end.exitCode, kGuardRan);
    char expected[256];
    std::snprintf(expected, sizeof expected, "calls 2 code %08X flags 0 in body 1 blocked 0", unsigned(fault.code));
    std::string wanted = expected;
    if (IsMemoryFault(fault.code)) {
      std::snprintf(expected, sizeof expected, " parameters 2 kind %u address %p", unsigned(fault.accessKind),
                    static_cast<void*>(fault.target));
      wanted += expected;
    }
    EXPECT_EQ(end.out, wanted);
    // The report, once per fault: program, exception name and code, address; then the stack.
    std::snprintf(expected, sizeof expected, "process_tests: %s (0x%08X) at 0x", fault.name, unsigned(fault.code));
    const std::size_t line = end.err.find(expected);
    ASSERT_NE(line, std::string::npos) << end.err;
    EXPECT_NE(end.err.find(expected, line + 1), std::string::npos) << end.err;
    const std::string report = end.err.substr(line, end.err.find('\n', line) - line);
    if (IsMemoryFault(fault.code)) {
      std::snprintf(expected, sizeof expected, ", %s 0x%0*" PRIXPTR, fault.accessKind == 1 ? "writing" : "reading",
                    int(2 * sizeof(void*)), reinterpret_cast<std::uintptr_t>(fault.target));
      EXPECT_TRUE(report.ends_with(expected)) << report;
    }
    EXPECT_NE(end.err.find("[0x", line + report.size()), std::string::npos) << "no backtrace after the report\n"
                                                                            << end.err;
  }
}

TEST(FaultGuard, AFilterThatSearchesOnLetsTheSignalEndTheProcess) {
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.what);
    const ChildEnd end = RunInChild([&] {
      theTarget = fault.target;
      SetUnhandledExceptionFilter(SearchOnFilter);
      fault.run();
    });
    EXPECT_FALSE(end.exited) << "exit code " << end.exitCode;
    EXPECT_EQ(end.signal, fault.signal);
    EXPECT_EQ(end.out, "filter ran");
  }
}

TEST(FaultGuard, OtherAnswersAndCasesEndAsOnWindows) {
  struct Case {
    const char* what;
    void (*body)();
    bool exited;
    int status;  // exit code, or the signal it died of
    const char* out;
  } cases[] = {
      {"the filter was taken away",
       [] {
         SetUnhandledExceptionFilter(SearchOnFilter);
         std::printf("previous %d", SetUnhandledExceptionFilter(nullptr) == SearchOnFilter);
         std::fflush(stdout);
         WriteTarget();
       },
       false, SIGSEGV, "previous 1"},
      {"execute handler without a jump: the exception code is the status",
       [] {
         SetUnhandledExceptionFilter(ExecuteHandlerFilter);
         DivideByZero();
       },
       true, int(EXCEPTION_INT_DIVIDE_BY_ZERO & 0xFF), ""},
      {"the filter faults itself",
       [] {
         SetUnhandledExceptionFilter(FaultingFilter);
         theTarget = ForbiddenPage();
         WriteTarget();
       },
       false, SIGSEGV, "filter ran"},
      {"a sent signal is no fault: the filter is not asked",
       [] {
         SetUnhandledExceptionFilter(SearchOnFilter);
         raise(SIGSEGV);
       },
       false, SIGSEGV, ""},
      {"continue execution runs the write again once the filter has opened the page",
       [] {
         SetUnhandledExceptionFilter(OpeningFilter);
         theTarget = static_cast<int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
         WriteTarget();
         std::printf("calls %d value %d", theFilterCalls, *theTarget);
         std::fflush(stdout);
         _exit(0);
       },
       true, 0, "calls 1 value 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunInChild(c.body);
    EXPECT_EQ(end.exited, c.exited) << end.err;
    EXPECT_EQ(c.exited ? end.exitCode : end.signal, c.status) << end.err;
    EXPECT_EQ(end.out, c.out);
  }
}

TEST(FaultGuard, SetUnhandledExceptionFilterGivesThePreviousFilter) {
  const ChildEnd end = RunInChild([] {
    const bool chain = SetUnhandledExceptionFilter(GuardFilter) == nullptr &&
                       SetUnhandledExceptionFilter(SearchOnFilter) == GuardFilter &&
                       SetUnhandledExceptionFilter(nullptr) == SearchOnFilter &&
                       SetUnhandledExceptionFilter(nullptr) == nullptr;
    _exit(chain ? 0 : 1);
  });
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 0);
}

// [SECTION] Faults on other threads and what follows a jump out of a fault

// How often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::atomic<int> theArrived;  // threads at the start line; they fault together once all are there

// Each of the threads faults on its own while the guarded thread waits for
// them: the guard's filter is never asked, and the process ends with the
// code's low byte after one report, also when two threads fault at once.
TEST(FaultGuard, AFaultOnAnotherThreadIsReportedAndEndsTheProcessWithTheCode) {
  struct Case {
    const char* what;
    int threads;
    void (*run)();
    DWORD code;
    const char* signal;
    const char* name;
  } cases[] = {
      {"one thread writes through null", 1, WriteTarget, EXCEPTION_ACCESS_VIOLATION, "SIGSEGV",
       "EXCEPTION_ACCESS_VIOLATION"},
      {"two threads write through null at once", 2, WriteTarget, EXCEPTION_ACCESS_VIOLATION, "SIGSEGV",
       "EXCEPTION_ACCESS_VIOLATION"},
      {"one thread divides by zero", 1, DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO, "SIGFPE",
       "EXCEPTION_INT_DIVIDE_BY_ZERO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunInChild(
        [&] {
          theTarget = nullptr;
          SetUnhandledExceptionFilter(GuardFilter);
          if (setjmp(theGuardPoint) != 0) {
            constexpr char kMark[] = "guard ran";
            (void)!write(STDOUT_FILENO, kMark, sizeof kMark - 1);
            _exit(kGuardRan);
          }
          std::vector<std::thread> threads;
          for (int i = 0; i < c.threads; ++i)
            threads.emplace_back([&] {
              theArrived.fetch_add(1);
              while (theArrived.load() < c.threads) std::this_thread::yield();
              c.run();
            });
          for (std::thread& thread : threads) thread.join();
        },
        std::chrono::seconds(20));
    ASSERT_FALSE(end.timedOut) << end.err;
    ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
    EXPECT_EQ(end.exitCode, int(c.code & 0xFF)) << end.err;
    EXPECT_EQ(end.out, "");
    char expected[256];
    std::snprintf(expected, sizeof expected, "process_tests: %s in thread ", c.signal);
    const std::size_t line = end.err.find(expected);
    ASSERT_NE(line, std::string::npos) << end.err;
    const std::string report = end.err.substr(line, end.err.find('\n', line) - line);
    std::snprintf(expected, sizeof expected, ", outside the guard: %s (0x%08X) at 0x", c.name, unsigned(c.code));
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    // One report only: neither the filter's nor a second thread's.
    EXPECT_EQ(Occurrences(end.err, c.name), 1) << end.err;
    EXPECT_NE(end.err.find("[0x", line + report.size()), std::string::npos) << "no backtrace after the report\n"
                                                                            << end.err;
  }
}

// With other threads running, the thread that set the filter still has its
// faults handed to it.
TEST(FaultGuard, TheFiltersOwnThreadIsGuardedWhileOthersRun) {
  const ChildEnd end = RunInChild([] {
    std::thread([] { pause(); }).detach();
    theTarget = nullptr;
    SetUnhandledExceptionFilter(GuardFilter);
    if (setjmp(theGuardPoint) == 0) WriteTarget();
    std::printf("calls %d code %08X", theFilterCalls, unsigned(theSeen.ExceptionCode));
    std::fflush(stdout);
    _exit(kGuardRan);
  });
  ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
  EXPECT_EQ(end.exitCode, kGuardRan);
  EXPECT_EQ(end.out, "calls 1 code C0000005");
  EXPECT_EQ(end.err.find(" in thread "), std::string::npos) << end.err;
}

pthread_mutex_t theHeldLock = PTHREAD_MUTEX_INITIALIZER;

// As a host backend's cleanup would: it needs a lock the faulting code held.
void TakeTheHeldLock() {
  constexpr char kMark[] = "atexit ran";
  (void)!write(STDOUT_FILENO, kMark, sizeof kMark - 1);
  pthread_mutex_lock(&theHeldLock);
}

// The guard jumps back from a fault that struck with a lock held, which
// nobody will let go; ExitProcess must end the process without handlers that
// would wait for it. ExitProcess without a fault runs them: process_exit_test.cpp.
TEST(FaultGuard, AfterAJumpOutOfAFaultExitProcessRunsNoAtexitHandler) {
  const ChildEnd end = RunInChild(
      [] {
        std::atexit(TakeTheHeldLock);
        theTarget = nullptr;
        SetUnhandledExceptionFilter(GuardFilter);
        if (setjmp(theGuardPoint) == 0) {
          pthread_mutex_lock(&theHeldLock);
          WriteTarget();
        }
        ExitProcess(theSeen.ExceptionCode);
      },
      std::chrono::seconds(10));
  ASSERT_FALSE(end.timedOut) << "hung; stdout: " << end.out;
  ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
  EXPECT_EQ(end.exitCode, 0x05);
  EXPECT_EQ(end.out, "");
}

}  // namespace
