// fault_guard.cpp: SetUnhandledExceptionFilter and UnhandledExceptionFilter.
// Windows hands a processor fault no handler took to the program's top-level
// filter; the host raises a signal instead. So the fault signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL) are caught, described as an EXCEPTION_RECORD and
// given to the filter, whose answer decides what happens:
//   EXCEPTION_EXECUTE_HANDLER     the process ends with the exception code as
//                                 its status (low byte), as on Windows; a
//                                 filter that wants to carry on longjmps to
//                                 its guard point instead of returning;
//   EXCEPTION_CONTINUE_EXECUTION  the faulting instruction runs again;
//   EXCEPTION_CONTINUE_SEARCH     the process dies of the signal as usual.
// No filter, a signal someone sent (kill, raise) and a fault inside the
// filter itself all take the last way.
//
// The filter is asked only for faults of the thread that set it. A filter
// that jumps back to its guard point would otherwise jump from another
// thread onto that thread's stack while it still runs there. A fault on any
// other thread is reported (one line naming the signal and the exception,
// then the stack) and ends the process with the exception code's low byte
// as its status: what Windows does to a process whose thread faults with no
// handler, and the status the guarded thread's faults give as well. When
// several threads fault at once, the first reports and the others wait for
// the end.
//
// A filter that jumped out leaves the process in whatever state the fault
// found it: the faulting code may have held the allocator's lock or any
// other. ExitProcess asks FaultGuardLeftByJump and then ends the process
// without the atexit handlers and destructors that would take those locks.
//
// The handlers run on an alternate stack, so that a stack overflow can still
// be reported; it arrives as an access violation, since the host does not say
// that a fault hit the end of the stack. The stack belongs to the thread that
// set the first filter; a fault on another thread is handled on that thread's
// alternate stack if it has one, else on its own stack (where an overflow
// cannot be reported). SA_NODEFER leaves the signal unblocked while the
// filter runs, so a filter that longjmps out leaves no signal blocked behind it.
//
// Everything that runs inside the handler is async-signal-safe: no stdio, no
// allocation (backtrace() is primed when the filter is set), only write and
// _exit to end. The alternate stack is mapped once, when the first filter is
// set, and kept.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <windows.h>

#include "win32/fault_guard.h"

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr int kBacktraceDepth = 32;

struct FaultGuardRecord {
  std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> filter;  // the program's filter, or null
  // The thread that set the filter, the only one it is asked for. pthread_t
  // rather than the kernel's thread id: a forked child's thread keeps it.
  std::atomic<pthread_t> guardedThread;
  std::atomic<pthread_t> endingThread;  // reporting a fault outside the guard, before the end; 0 for none
  std::atomic<DWORD> endingCode;        // what that thread's fault was
  std::atomic<bool> leftByJump;         // a filter jumped out of the handler instead of answering
  bool handlersInstalled;               // signal handlers and alternate stack in place
  unsigned char* alternateStack;        // where the handlers run, above a guard page
  std::size_t guardSize;                // bytes of the guard page below it
};

FaultGuardRecord theFaultGuard{};

// [SECTION] What the machine context says

// Where the interrupted code was: its instruction and stack pointers, and
// whether a memory fault was a write or an instruction fetch (x86 page-fault
// error code). Zero where this host's context is not known.
struct Interrupted {
  std::uintptr_t instruction;
  std::uintptr_t stack;
  ULONG_PTR accessKind;  // 0 read, 1 write, 8 execute
};

Interrupted InterruptedState(const ucontext_t* machine) {
  Interrupted state{};
#if defined(__x86_64__)
  const auto& registers = machine->uc_mcontext.gregs;
  state.instruction = std::uintptr_t(registers[REG_RIP]);
  state.stack = std::uintptr_t(registers[REG_RSP]);
  const auto error = std::uintptr_t(registers[REG_ERR]);
  state.accessKind = (error & 0x10) != 0 ? 8 : (error & 0x2) != 0 ? 1 : 0;
#elif defined(__i386__)
  const auto& registers = machine->uc_mcontext.gregs;
  state.instruction = std::uintptr_t(registers[REG_EIP]);
  state.stack = std::uintptr_t(registers[REG_UESP]);
  const auto error = std::uintptr_t(registers[REG_ERR]);
  state.accessKind = (error & 0x10) != 0 ? 8 : (error & 0x2) != 0 ? 1 : 0;
#elif defined(__aarch64__)
  // The read/write bit sits in an optional record of the context; reads are assumed.
  state.instruction = std::uintptr_t(machine->uc_mcontext.pc);
  state.stack = std::uintptr_t(machine->uc_mcontext.sp);
#else
  (void)machine;  // unknown machine: no addresses, and no nesting check
#endif
  return state;
}

// The guard page counts: a filter that overran the stack faulted in it.
bool OnAlternateStack(std::uintptr_t stack) {
  const auto base = reinterpret_cast<std::uintptr_t>(theFaultGuard.alternateStack);
  return base != 0 && stack >= base - theFaultGuard.guardSize && stack < base + kAlternateStackSize;
}

// [SECTION] Signal to exception

void SetMemoryParameters(EXCEPTION_RECORD& record, ULONG_PTR accessKind, const void* address) {
  record.NumberParameters = 2;
  record.ExceptionInformation[0] = accessKind;
  record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(address);
}

DWORD FloatingPointCode(int code) {
  switch (code) {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    default: return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

EXCEPTION_RECORD Describe(int signal, const siginfo_t& info, const Interrupted& state) {
  EXCEPTION_RECORD record{};
  // SIGFPE and SIGILL name the instruction in si_addr too; use it when the context did not.
  record.ExceptionAddress = state.instruction != 0 ? reinterpret_cast<PVOID>(state.instruction) : info.si_addr;
  switch (signal) {
    case SIGSEGV:
      record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
      SetMemoryParameters(record, state.accessKind, info.si_addr);
      break;
    case SIGBUS:
      if (info.si_code == BUS_ADRALN) {
        record.ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
      } else {
        // A mapped file that is shorter than its mapping. Windows adds the
        // underlying NTSTATUS as a third parameter; the host has none to give.
        record.ExceptionCode = EXCEPTION_IN_PAGE_ERROR;
        SetMemoryParameters(record, state.accessKind, info.si_addr);
      }
      break;
    case SIGFPE:
      record.ExceptionCode = FloatingPointCode(info.si_code);
      break;
    default:  // SIGILL
      record.ExceptionCode = info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                                       : EXCEPTION_ILLEGAL_INSTRUCTION;
      break;
  }
  return record;
}

// The default action for `signal`, now: the process dies of it.
void DieOf(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
  // Still here (the signal was blocked): returning runs the faulting
  // instruction again, which the default action now ends.
}

// [SECTION] The report

struct ExceptionName {
  DWORD code;
  const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {EXCEPTION_GUARD_PAGE, "EXCEPTION_GUARD_PAGE"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "EXCEPTION_SINGLE_STEP"},
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
    {EXCEPTION_INVALID_HANDLE, "EXCEPTION_INVALID_HANDLE"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_INVALID_DISPOSITION, "EXCEPTION_INVALID_DISPOSITION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "EXCEPTION_FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "EXCEPTION_FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "EXCEPTION_FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "EXCEPTION_FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
};

const char* NameOf(DWORD code) {
  for (const ExceptionName& entry : kExceptionNames)
    if (entry.code == code) return entry.name;
  return "exception";
}

// One line built in place: snprintf is not safe in a signal handler.
struct ReportLine {
  char text[256];
  std::size_t length;

  // Keeps the last byte for the line end, so a long line is cut, not unended.
  void Add(const char* part) {
    while (*part != '\0' && length < sizeof text - 1) text[length++] = *part++;
  }
  void End() { text[length++] = '\n'; }
  void AddHex(std::uintmax_t value, int digits) {
    char digitsText[2 + 2 * sizeof value + 1] = "0x";
    for (int i = 0; i < digits; ++i) digitsText[2 + i] = "0123456789ABCDEF"[(value >> 4 * (digits - 1 - i)) & 0xF];
    digitsText[2 + digits] = '\0';
    Add(digitsText);
  }
  void AddAddress(const void* address) {
    AddHex(reinterpret_cast<std::uintptr_t>(address), int(2 * sizeof(void*)));
  }
  void AddDecimal(std::uintmax_t value) {
    char digits[3 * sizeof value + 1];
    char* first = digits + sizeof digits - 1;
    *first = '\0';
    do *--first = char('0' + value % 10);
    while ((value /= 10) != 0);
    Add(first);
  }
  // "<name> (<code>) at <address>[, reading|writing|executing <address>]"
  void AddException(const EXCEPTION_RECORD& record) {
    Add(NameOf(record.ExceptionCode));
    Add(" (");
    AddHex(record.ExceptionCode, 8);
    Add(") at ");
    AddAddress(record.ExceptionAddress);
    const bool memory =
        record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
    if (memory && record.NumberParameters >= 2) {
      const ULONG_PTR kind = record.ExceptionInformation[0];
      Add(kind == 1 ? ", writing " : kind == 8 ? ", executing " : ", reading ");
      AddAddress(reinterpret_cast<const void*>(record.ExceptionInformation[1]));
    }
  }
  void WriteTo(int fd) const {
    for (std::size_t done = 0; done < length;) {
      const ssize_t written = write(fd, text + done, length - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      done += std::size_t(written);
    }
  }
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    default: return "SIGILL";
  }
}

// The stack of the calling thread, as backtrace_symbols_fd prints it.
void WriteBacktrace() {
  void* frames[kBacktraceDepth];
  backtrace_symbols_fd(frames, backtrace(frames, kBacktraceDepth), STDERR_FILENO);
}

// [SECTION] The handlers

// A fault on a thread the filter is not asked for. The first such thread
// reports and ends the process; a thread that faults while that happens
// waits for the end, and the reporter faulting in its own report (a smashed
// stack can make backtrace() fault) ends the process at once.
[[noreturn]] void EndForThreadOutsideGuard(int signal, const EXCEPTION_RECORD& record) {
  const pthread_t self = pthread_self();
  pthread_t none{};
  if (!theFaultGuard.endingThread.compare_exchange_strong(none, self)) {
    if (pthread_equal(none, self)) _exit(int(theFaultGuard.endingCode.load() & 0xFFu));
    for (;;) pause();
  }
  theFaultGuard.endingCode.store(record.ExceptionCode);
  ReportLine line{};
  line.Add(program_invocation_short_name);
  line.Add(": ");
  line.Add(SignalName(signal));
  line.Add(" in thread ");
  line.AddDecimal(std::uintmax_t(gettid()));
  line.Add(", outside the guard: ");
  line.AddException(record);
  line.End();
  line.WriteTo(STDERR_FILENO);
  WriteBacktrace();
  _exit(int(record.ExceptionCode & 0xFFu));
}

void OnFault(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  auto* machine = static_cast<ucontext_t*>(context);
  const Interrupted state = InterruptedState(machine);
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = theFaultGuard.filter.load();
  const bool sent = info->si_code <= 0;                // kill(), raise(), sigqueue(): no fault of ours
  const bool nested = OnAlternateStack(state.stack);  // the filter (or this handler) faulted
  if (filter == nullptr || sent || nested) {
    DieOf(signal);
    return;
  }
  EXCEPTION_RECORD record = Describe(signal, *info, state);
  if (!pthread_equal(pthread_self(), theFaultGuard.guardedThread.load()) ||
      theFaultGuard.endingThread.load() != pthread_t{})
    EndForThreadOutsideGuard(signal, record);
  EXCEPTION_POINTERS pointers{&record, reinterpret_cast<PCONTEXT>(machine)};
  // Stays set if the filter never comes back.
  const bool jumpedBefore = theFaultGuard.leftByJump.exchange(true);
  const LONG answer = filter(&pointers);
  theFaultGuard.leftByJump.store(jumpedBefore);
  if (answer == EXCEPTION_CONTINUE_EXECUTION) {
    errno = savedErrno;
    return;
  }
  if (answer == EXCEPTION_EXECUTE_HANDLER) _exit(int(record.ExceptionCode & 0xFFu));
  DieOf(signal);
}

bool InstallHandlers() {
  // backtrace() loads its unwinder on first use, which allocates: do it here.
  void* frames[1];
  backtrace(frames, 1);

  // The guard page below the stack ends a runaway handler with a fault the
  // kernel cannot deliver, instead of letting it write over whatever lies below.
  const auto page = std::size_t(sysconf(_SC_PAGESIZE));
  void* mapping = mmap(nullptr, page + kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, page + kAlternateStackSize);
    return false;
  }
  theFaultGuard.alternateStack = static_cast<unsigned char*>(mapping) + page;
  theFaultGuard.guardSize = page;

  stack_t alternate{};
  alternate.ss_sp = theFaultGuard.alternateStack;
  alternate.ss_size = kAlternateStackSize;
  if (sigaltstack(&alternate, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : kFaultSignals)
    if (sigaction(signal, &action, nullptr) != 0) return false;
  return true;
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  if (filter != nullptr) theFaultGuard.guardedThread.store(pthread_self());
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = theFaultGuard.filter.exchange(filter);
  if (filter != nullptr && !theFaultGuard.handlersInstalled) {
    theFaultGuard.handlersInstalled = InstallHandlers();
    if (!theFaultGuard.handlersInstalled) {
      ReportLine line{};
      line.Add("quorvellan platform [fault]: fault signal handlers not installed; faults end the process");
      line.End();
      line.WriteTo(STDERR_FILENO);
    }
  }
  return previous;
}

// The report: "<program>: <exception>", then the stack.
LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionInfo) {
  if (exceptionInfo == nullptr || exceptionInfo->ExceptionRecord == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  ReportLine line{};
  line.Add(program_invocation_short_name);
  line.Add(": ");
  line.AddException(*exceptionInfo->ExceptionRecord);
  line.End();
  line.WriteTo(STDERR_FILENO);
  WriteBacktrace();
  return EXCEPTION_EXECUTE_HANDLER;
}

bool FaultGuardLeftByJump() { return theFaultGuard.leftByJump.load(); }
