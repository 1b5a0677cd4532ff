# Cross build for 32-bit Windows with MinGW-w64 (Debian package
# g++-mingw-w64-i686-win32): quorvellan.scr and the programs the Wine scripts
# run beside it.
#
# The compilers of the win32 thread model. Those of the posix model link
# winpthreads (statically, like the other runtimes) as soon as GCC's unwinder
# asks for pthread_once, and it imports functions that Windows 98 and NT 4.0
# lack (GetTickCount64, AddVectoredExceptionHandler, TryEnterCriticalSection,
# SetProcessAffinityMask). The win32 model's runtime asks only for what both
# families have; tests/windows/scr_imports_test.sh holds the image to that.
set(QUORVELLAN_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
