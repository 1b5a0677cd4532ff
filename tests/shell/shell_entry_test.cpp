// The process entry: ShellMain's grammar against the real platform on the
// display-less hosts, with the mode that ran observed (the dialog and its
// owner, the saver window and its parent, the password change and its owner,
// or nothing at all); the exception guard and ShellEntry itself in forked
// children, since a fault and ExitProcess end the process. The readers of
// the handle and the argument text: command_line_text_test.cpp.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>

#include "common/worker_pool.h"
#include "host/offscreen/offscreen_dialogs.h"
#include "process_child.h"
#include "shell/shell_entry.h"
#include "shell_test_support.h"

namespace {

constexpr char kDialogTitle[] = "Direct3D Screen Saver Configuration";

HWND AsWindow(DWORD value) { return reinterpret_cast<HWND>(std::uintptr_t{value}); }
std::string Decimal(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

// [SECTION] ShellMain on the display-less hosts

// What a ShellMain run did: the dialogs it showed (with their owners and
// titles), the saver window it made, the password changes it asked for.
struct Observed {
  int dialogs = 0;
  HWND dialogOwner = nullptr;
  std::string dialogTitle;
  int saverWindows = 0;
  HWND saverParent = nullptr;
  DWORD isPreview = 0;
};
Observed theObserved;

// Which of the fixture's windows a row expects to see as owner or parent.
enum class Who { Nobody, Named, Front, Foreign };

class ShellEntryTest : public ShellTest {
 protected:
  ShellEntryTest() {
    theObserved = Observed{};
    dialogs_.OnShown = [this](HWND dialog) {
      const OffscreenDialog* shown = dialogs_.Shown(dialog);
      ++theObserved.dialogs;
      if (shown) {
        theObserved.dialogOwner = shown->owner;
        theObserved.dialogTitle = shown->caption;
      }
      if (dialogAnswer_ == VK_RETURN)
        dialogs_.PressEnter(dialog);
      else
        dialogs_.PressEscape(dialog);
    };
    // The saver window at its creation: noted, and closed again at once,
    // which ends a preview and (on the NT family) a full-screen run.
    LoadFakeInputMethod();
    theFakes.atCreation = [](HWND window) {
      ++theObserved.saverWindows;
      theObserved.saverParent = GetParent(window);
      theObserved.isPreview = theShellState.isPreview;
      PostMessageA(window, WM_CLOSE, 0, 0);
    };
    // Two windows of ours: one to name on the command line, one in front.
    named_ = MakeRecorder(kOtherClass, "named");
    front_ = MakeRecorder(kOtherClass, "front");
    SetForegroundWindow(front_);
    gone_ = MakeRecorder(kOtherClass, "gone");
    DestroyWindow(gone_);
    foreign_ = AsWindow(Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{300, 200}));
  }

  // {name}, {front}, {gone} and {foreign} in `pattern` become those windows' decimal handles.
  std::string Arguments(std::string pattern) const {
    const std::pair<const char*, HWND> names[] = {
        {"{named}", named_}, {"{front}", front_}, {"{gone}", gone_}, {"{foreign}", foreign_}};
    for (const auto& [name, window] : names)
      for (std::size_t at; (at = pattern.find(name)) != std::string::npos;)
        pattern.replace(at, std::string(name).size(), Decimal(window));
    return pattern;
  }

  // One ShellMain run, as the first of a process: a saver window made by an
  // earlier row (or by a wrong turn of this one) leaves nothing behind.
  int Run(const std::string& pattern) {
    UnregisterClassA(SaverWindowClassName, theShellState.instance);
    theShellState.saverWindow = nullptr;
    theShellState.isPreview = 0;
    return ShellMain(theShellState.instance, Arguments(pattern).c_str());
  }

  HWND Window(Who who) const {
    switch (who) {
      case Who::Named: return named_;
      case Who::Front: return front_;
      case Who::Foreign: return foreign_;
      default: return nullptr;
    }
  }

  OffscreenDialogs dialogs_;
  int dialogAnswer_ = VK_ESCAPE;
  HWND named_ = nullptr, front_ = nullptr, gone_ = nullptr, foreign_ = nullptr;
};

TEST_F(ShellEntryTest, TheFixtureWindowsAreWhatTheRowsNeed) {
  ASSERT_TRUE(IsWindow(named_));
  ASSERT_TRUE(IsWindow(front_));
  ASSERT_TRUE(IsWindow(foreign_));
  ASSERT_FALSE(IsWindow(gone_));
  ASSERT_EQ(GetForegroundWindow(), front_);
}

struct ConfigureCase {
  const char* arguments;
  Who owner;
};

const ConfigureCase kConfigureCases[] = {
    {"", Who::Nobody},
    {"  -/ ", Who::Nobody},
    {"-/-/-/   ///---", Who::Nobody},
    {"/c", Who::Front},
    {"C", Who::Front},
    {"/c:{named}", Who::Named},
    {"-C:{named}", Who::Named},
    {"c:{named} and more", Who::Named},
    {"/c:{foreign}", Who::Foreign},          // another program's window may own it too
    {"/c {named}", Who::Front},              // a blank instead of the colon: not read
    {"/c:0", Who::Front},
    {"/c:", Who::Front},
    {"/c:x{named}", Who::Front},
    {"/c:{gone}", Who::Front},               // a window that no longer exists
    {"/c:4294967297", Who::Front},           // wraps to 1: no such window
};

TEST_F(ShellEntryTest, ConfigureShowsTheDialogOwnedAsTheCommandLineSays) {
  for (const ConfigureCase& c : kConfigureCases) {
    SCOPED_TRACE(Arguments(c.arguments));
    theObserved = Observed{};
    EXPECT_EQ(Run(c.arguments), 2) << "Escape ends the dialog with Cancel";
    EXPECT_EQ(theObserved.dialogs, 1);
    EXPECT_EQ(theObserved.dialogTitle, kDialogTitle);
    EXPECT_EQ(theObserved.dialogOwner, Window(c.owner));
    EXPECT_EQ(theObserved.saverWindows, 0);
  }
}

// A window manager may go on naming an active window that has gone (openbox
// does once a dialog has closed): the dialog then opens with no owner.
TEST_F(ShellEntryTest, ConfigureWithAForegroundThatHasGoneOpensUnowned) {
  const DWORD stale = Host().AddForeignWindow(RECT{0, 0, 10, 10}, POINT{0, 0});
  ASSERT_TRUE(SetForegroundWindow(AsWindow(stale)));
  Host().RemoveForeignWindow(stale);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(Run("/c"), 2);
  EXPECT_EQ(theObserved.dialogs, 1);
  EXPECT_EQ(theObserved.dialogOwner, nullptr);
}

TEST_F(ShellEntryTest, ConfigureEndsWithTheDialogsResult) {
  struct Row {
    int key;
    bool refused;
    int result;
  };
  const Row rows[] = {{VK_RETURN, false, 1}, {VK_ESCAPE, false, 2}, {VK_ESCAPE, true, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    theObserved = Observed{};
    dialogAnswer_ = row.key;
    dialogs_.RefuseDialogs(row.refused);
    EXPECT_EQ(Run("/c"), row.result);
    EXPECT_EQ(theObserved.dialogs, row.refused ? 0 : 1);
  }
}

struct SaverCase {
  const char* arguments;
  Who parent;  // Nobody: full screen
};

const SaverCase kSaverCases[] = {
    {"/s", Who::Nobody},
    {"S", Who::Nobody},
    {" -/s 123", Who::Nobody},                // a number behind the letter is ignored
    {"/sp{foreign}", Who::Nobody},            // only the first letter counts
    {"/p {foreign}", Who::Foreign},
    {"/p{foreign}", Who::Foreign},
    {"-P    {named}", Who::Named},            // a window of ours can hold a preview too
    {"/l {foreign}", Who::Foreign},
    {"L{foreign}", Who::Foreign},
    {"/p {foreign} 77", Who::Foreign},
};

TEST_F(ShellEntryTest, SaverAndPreviewRunTheSaverWindowAndEndWithZero) {
  for (const SaverCase& c : kSaverCases) {
    SCOPED_TRACE(Arguments(c.arguments));
    theObserved = Observed{};
    EXPECT_EQ(Run(c.arguments), 0);
    EXPECT_EQ(theObserved.saverWindows, 1);
    EXPECT_EQ(theObserved.saverParent, Window(c.parent));
    EXPECT_EQ(theObserved.isPreview, c.parent == Who::Nobody ? 0u : 1u);
    EXPECT_EQ(theObserved.dialogs, 0);
  }
}

// Nothing is made and nothing is shown for any of these.
const char* const kRefusedCases[] = {
    "x",         "/x",       "-z",  "9",        "/9",     "\t/s",          "/\ts",      "\x01s",
    "\xe9",      "/\xc3\xa9", ":c", "/p",       "/p ",    "/p:{foreign}",  "/p 0",      "/p -{foreign}",
    "/p 5242880",   "/p {gone}", "/l", "/l:{named}", "/a",   "/a {named}",    "A",         "/P\t{foreign}",
};

TEST_F(ShellEntryTest, AnythingElseEndsWithMinusOneAndShowsNothing) {
  ASSERT_TRUE(AddHostLibrary("MPR.DLL", kMprExports));
  const std::size_t shownBefore = Host().ShownCount();
  for (const char* arguments : kRefusedCases) {
    SCOPED_TRACE(Arguments(arguments));
    EXPECT_EQ(Run(arguments), -1);
    // Not even begun: a saver run takes the preview mark and registers its
    // class before anything can fail. The class name is free if we can take it.
    WNDCLASSA probe{};
    probe.lpfnWndProc = DefWindowProcA;
    probe.hInstance = theShellState.instance;
    probe.lpszClassName = SaverWindowClassName;
    EXPECT_NE(RegisterClassA(&probe), 0) << "the saver's class was registered";
    EXPECT_EQ(theShellState.isPreview, 0u);
  }
  EXPECT_EQ(theObserved.dialogs, 0);
  EXPECT_EQ(theObserved.saverWindows, 0);
  EXPECT_EQ(theFakes.changeCalls, 0) << "no password change on the NT family";
  EXPECT_EQ(Host().ShownCount(), shownBefore);
}

struct PasswordCase {
  const char* arguments;
  Who owner;
};

const PasswordCase kPasswordCases[] = {
    {"/a", Who::Front},
    {"A {named}", Who::Named},
    {"-a{named}", Who::Named},
    {"/a   {foreign}", Who::Foreign},
    {"/a:{named}", Who::Front},  // a colon ends the number at once
    {"/a 0", Who::Front},
    {"/a {gone}", Who::Front},
};

TEST_F(ShellEntryTest, ChangePasswordOnTheWindows95FamilyAsksTheSystemAndEndsWithZero) {
  SetHostWindowsFamily(HostWindowsFamily::Windows95);
  ASSERT_TRUE(AddHostLibrary("MPR.DLL", kMprExports));
  for (const PasswordCase& c : kPasswordCases) {
    SCOPED_TRACE(Arguments(c.arguments));
    theFakes.changeCalls = 0;
    theFakes.changeOwner = nullptr;
    EXPECT_EQ(Run(c.arguments), 0);
    EXPECT_EQ(theFakes.changeCalls, 1);
    EXPECT_EQ(theFakes.changeOwner, Window(c.owner));
  }
  EXPECT_EQ(theObserved.dialogs, 0);
  EXPECT_EQ(theObserved.saverWindows, 0);
  // Without MPR.DLL there is nothing to ask, and the mode ends with 0 all the same.
  ASSERT_TRUE(RemoveHostLibrary("MPR.DLL"));
  EXPECT_EQ(Run("/a"), 0);
}

TEST_F(ShellEntryTest, RecordsTheInstanceAndTheFamilyBeforeAnythingElse) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x5A5A0000});
  const std::pair<HostWindowsFamily, DWORD> families[] = {{HostWindowsFamily::Windows95, 1},
                                                          {HostWindowsFamily::Nt, 0}};
  for (const auto& [family, flag] : families) {
    SetHostWindowsFamily(family);
    theShellState.isWindows9x = 1 - flag;
    EXPECT_EQ(ShellMain(instance, "?"), -1);
    EXPECT_EQ(theShellState.instance, instance);
    EXPECT_EQ(theShellState.isWindows9x, flag);
  }
}

// [SECTION] The exception guard, in children

int* volatile theTarget;  // null: where the fault is made
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull() { *theTarget = 1; }

LONG WINAPI OuterFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// A fault inside the dialog, and one inside the saver window's run: the
// system's report, the running state switched off, the exception code
// returned, and the filter that was there before given back.
TEST_F(ShellEntryTest, AFaultInTheRunIsReportedAndEndsShellMainWithItsCode) {
  for (const char* arguments : {"/c", "/s"}) {
    SCOPED_TRACE(arguments);
    const ChildEnd end = RunInChild([&] {
      dialogs_.OnShown = [](HWND) { WriteThroughNull(); };
      theFakes.atCreation = [](HWND) { WriteThroughNull(); };
      SetHostWindowsFamily(HostWindowsFamily::Windows95);
      theShellState.isWindows9x = 1;
      SetScreenSaverRunning(TRUE);
      const BOOL runningBefore = ScreenSaverRunningState();
      SetUnhandledExceptionFilter(OuterFilter);
      const int result = ShellMain(theShellState.instance, arguments);
      const bool outerBack = SetUnhandledExceptionFilter(nullptr) == OuterFilter;
      std::printf("result %08X running %d then %d outer back %d", unsigned(result), int(runningBefore),
                  int(ScreenSaverRunningState()), int(outerBack));
      std::fflush(stdout);
      _exit(0);
    });
    ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.out, "result C0000005 running 1 then 0 outer back 1");
    EXPECT_NE(end.err.find("EXCEPTION_ACCESS_VIOLATION (0xC0000005) at 0x"), std::string::npos) << end.err;
  }
}

TEST_F(ShellEntryTest, ARunWithoutAFaultGivesThePreviousFilterBack) {
  const ChildEnd end = RunInChild([&] {
    SetUnhandledExceptionFilter(OuterFilter);
    const int result = ShellMain(theShellState.instance, "/c:{named}");
    std::printf("result %d outer back %d", result, int(SetUnhandledExceptionFilter(nullptr) == OuterFilter));
    std::fflush(stdout);
    _exit(0);
  });
  ASSERT_TRUE(end.exited) << "died of signal " << end.signal;
  EXPECT_EQ(end.out, "result 2 outer back 1") << end.err;
}

// [SECTION] ShellEntry, in children: ExitProcess ends them

struct EntryCase {
  std::vector<const char*> argv;  // as the process was started; GetCommandLineA joins them
  int status;
};

const EntryCase kEntryCases[] = {
    {{"quorvellan"}, 2},                                    // no arguments: the dialog, Escape
    {{"quorvellan", "/c"}, 2},
    {{"C:\\Saver Dir\\x q.scr"}, 2},                        // quoted, blanks inside: skipped whole
    {{"C:\\Saver Dir\\x q.scr", "/c:5"}, 2},
    {{"quorvellan", "x"}, 255},                             // -1 as the host's 8-bit status
    {{"C:\\Saver Dir\\x q.scr", "9"}, 255},
    {{"quorvellan", "/a"}, 255},                            // the NT family
    {{"quorvellan", "/p", "5242880"}, 255},
    {{"quorvellan", "/s"}, 0},
};

TEST_F(ShellEntryTest, ShellEntryEndsTheProcessWithTheModesResult) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(testing::PrintToString(c.argv));
    const ChildEnd end = RunInChild([&] {
      // The instance the dialog sees is the process's module.
      dialogs_.OnShown = [this](HWND dialog) {
        std::printf("dialog instance %d", int(theShellState.instance == GetModuleHandleA(nullptr)));
        std::fflush(stdout);
        dialogs_.PressEscape(dialog);
      };
      SetHostCommandLine(c.argv);
      ShellEntry();
    });
    ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
    EXPECT_EQ(end.exitCode, c.status) << end.err;
    EXPECT_EQ(end.out, c.status == 2 ? "dialog instance 1" : "");
  }
}

// [SECTION] ShellEntry after a fault, in children: the end comes at once

// Whatever the fault left taken, the process ends with the exception code's
// low byte: the exit path takes no lock and runs no atexit handler (each child
// registers one that leaves a mark and then needs what the fault held), and a
// fault on a helper thread is reported there and ends the process without a
// jump to the guarded thread's stack.
pthread_mutex_t theHeldLock = PTHREAD_MUTEX_INITIALIZER;

void NeedWhatTheFaultHeld() {
  constexpr char kMark[] = "atexit ran";
  (void)!write(STDOUT_FILENO, kMark, sizeof kMark - 1);
  pthread_mutex_lock(&theHeldLock);
  void* volatile block = std::malloc(5000);  // beyond the per-thread cache: the arena's lock
  std::free(block);
}

void FaultWithALockHeld() {
  pthread_mutex_lock(&theHeldLock);
  WriteThroughNull();
}

#if !defined(__SANITIZE_ADDRESS__)
ssize_t WriteThroughNullStream(void*, const char*, std::size_t size) {
  WriteThroughNull();
  return ssize_t(size);
}

// glibc's malloc_stats prints to stderr while it holds the main arena's lock,
// so a stderr whose writes fault makes the fault strike inside that lock. A
// parked thread keeps the process multi-threaded, where malloc takes the lock.
// (The sanitizers' allocator has its own malloc_stats, which takes no lock
// of the kind.)
void FaultInsideTheAllocatorsLock() {
  std::thread([] { pause(); }).detach();
  FILE* faulting = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteThroughNullStream, nullptr, nullptr});
  setvbuf(faulting, nullptr, _IONBF, 0);
  stderr = faulting;
  malloc_stats();
}
#endif

std::atomic<int> theArrived;  // helpers at the start line
int theFaultingHelpers;

// The calling thread (worker 0) waits for the end; `theFaultingHelpers` of the
// helpers fault together once all of them are there, the rest return.
void FaultOnHelpers(void*, unsigned, unsigned worker) {
  if (worker == 0)
    for (;;) pause();
  if (theArrived.fetch_add(1) >= theFaultingHelpers) return;
  while (theArrived.load() < theFaultingHelpers) std::this_thread::yield();
  WriteThroughNull();
}

void FaultOnOneHelper() {
  theFaultingHelpers = 1;
  WorkerPool(3).Run(3, FaultOnHelpers, nullptr);
}

void FaultOnTwoHelpers() {
  theFaultingHelpers = 2;
  WorkerPool(3).Run(3, FaultOnHelpers, nullptr);
}

TEST_F(ShellEntryTest, ShellEntryEndsAFaultingRunWithTheExceptionCodeAtOnce) {
  constexpr char kGuarded[] = "shell_entry_tests: EXCEPTION_ACCESS_VIOLATION (0xC0000005) at 0x";
  constexpr char kHelper[] = ", outside the guard: EXCEPTION_ACCESS_VIOLATION (0xC0000005) at 0x";
  struct Case {
    const char* what;
    void (*inDialog)();
    const char* report;  // in the one line of the report
  } cases[] = {
      {"a fault in the dialog", WriteThroughNull, kGuarded},
      {"a fault holding a lock the exit path needs", FaultWithALockHeld, kGuarded},
#if !defined(__SANITIZE_ADDRESS__)
      {"a fault inside the allocator's lock", FaultInsideTheAllocatorsLock, kGuarded},
#endif
      {"a fault on one helper thread", FaultOnOneHelper, kHelper},
      {"faults on two helper threads at once", FaultOnTwoHelpers, kHelper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunInChild(
        [&] {
          dialogs_.OnShown = [&](HWND) { c.inDialog(); };
          std::atexit(NeedWhatTheFaultHeld);
          const char* argv[] = {"quorvellan", "/c"};
          SetHostCommandLine(argv);
          ShellEntry();
        },
        std::chrono::seconds(20));
    ASSERT_FALSE(end.timedOut) << "hung; stdout: " << end.out << "\n" << end.err;
    ASSERT_TRUE(end.exited) << "died of signal " << end.signal << "\n" << end.err;
    EXPECT_EQ(end.exitCode, 0x05) << end.err;
    EXPECT_EQ(end.out, "");
    const std::size_t line = end.err.find("shell_entry_tests: ");
    ASSERT_NE(line, std::string::npos) << end.err;
    const std::string report = end.err.substr(line, end.err.find('\n', line) - line);
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    if (c.report == kHelper) {
      EXPECT_TRUE(report.starts_with("shell_entry_tests: SIGSEGV in thread ")) << report;
    }
    EXPECT_EQ(end.err.find("(0xC0000005)", line + report.size()), std::string::npos) << "a second report\n"
                                                                                    << end.err;
  }
}

}  // namespace
