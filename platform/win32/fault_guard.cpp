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
// The handlers run on an alternate stack, so that a stack overflow can still
// be reported; it arrives as an access violation, since the host does not say
// that a fault hit the end of the stack. The stack belongs to the thread that set the
// filter; a fault on another thread is handled on that thread's own stack.
// SA_NODEFER leaves the signal unblocked while the filter runs, so a filter
// that longjmps out leaves no signal blocked behind it.
//
// Everything that runs inside the handler is async-signal-safe: no stdio, no
// allocation (backtrace() is primed when the filter is set). The alternate
// stack is mapped once, when the first filter is set, and kept.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <sys/mman.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <windows.h>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr int kBacktraceDepth = 32;

struct FaultGuardRecord {
  std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> filter;  // the program's filter, or null
  bool handlersInstalled;                            // signal handlers and alternate stack in place
  unsigned char* alternateStack;                     // where the handlers run, above a guard page
  std::size_t guardSize;                             // bytes of the guard page below it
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
  EXCEPTION_POINTERS pointers{&record, reinterpret_cast<PCONTEXT>(machine)};
  const LONG answer = filter(&pointers);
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
  void WriteTo(int fd) const {
    for (std::size_t done = 0; done < length;) {
      const ssize_t written = write(fd, text + done, length - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      done += std::size_t(written);
    }
  }
};

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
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

// The report: "<program>: <name> (<code>) at <address>[, reading|writing|executing <address>]",
// then the stack as backtrace_symbols_fd prints it.
LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionInfo) {
  if (exceptionInfo == nullptr || exceptionInfo->ExceptionRecord == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD& record = *exceptionInfo->ExceptionRecord;
  ReportLine line{};
  line.Add(program_invocation_short_name);
  line.Add(": ");
  line.Add(NameOf(record.ExceptionCode));
  line.Add(" (");
  line.AddHex(record.ExceptionCode, 8);
  line.Add(") at ");
  line.AddAddress(record.ExceptionAddress);
  const bool memory =
      record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
  if (memory && record.NumberParameters >= 2) {
    const ULONG_PTR kind = record.ExceptionInformation[0];
    line.Add(kind == 1 ? ", writing " : kind == 8 ? ", executing " : ", reading ");
    line.AddAddress(reinterpret_cast<const void*>(record.ExceptionInformation[1]));
  }
  line.End();
  line.WriteTo(STDERR_FILENO);

  void* frames[kBacktraceDepth];
  backtrace_symbols_fd(frames, backtrace(frames, kBacktraceDepth), STDERR_FILENO);
  return EXCEPTION_EXECUTE_HANDLER;
}
