// frame_fault.cpp: the frame that faults, in the test builds of the saver
// that tests/windows/saver_fault_guard_test.sh runs. The link wraps RunFrame
// (ld --wrap): every call from the saver window comes here and goes on to the
// real one, except call number QUORVELLAN_FAULT_AT_FRAME, which writes through
// a null pointer: an access violation in the middle of a running frame, as a
// bug would make one. With QUORVELLAN_FAULT_UNGUARDED the system's own
// top-level filter is put back first, so that the fault goes past the
// shell's guard: what the test sees when nothing guards the run.
//
// The shipped quorvellan.scr is linked without this file.
#include <windows.h>

extern "C" HRESULT __real__Z8RunFramev();  // RunFrame(), by the name the link gives it

namespace {

// Read at the fault, so the compiler cannot know it is null and must emit
// the write (through a known null pointer it may drop the path altogether).
int* volatile faultTarget = nullptr;
unsigned framesRun = 0;

}  // namespace

extern "C" HRESULT __wrap__Z8RunFramev() {
  if (++framesRun == QUORVELLAN_FAULT_AT_FRAME) {
#ifdef QUORVELLAN_FAULT_UNGUARDED
    SetUnhandledExceptionFilter(nullptr);
#endif
    *faultTarget = 1;
  }
  return __real__Z8RunFramev();
}
