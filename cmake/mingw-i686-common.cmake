# What both MinGW-w64 i686 toolchain files share (cmake/mingw-i686.cmake, the
# programs; cmake/mingw-i686-posix.cmake, the unit tests); each sets
# QUORVELLAN_MINGW_THREADS, the thread model of its compilers, first.
# The i686 target does its float arithmetic on SSE2, not on the x87 unit whose
# extended precision would change the arena's results.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORVELLAN_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-gcc-${QUORVELLAN_MINGW_THREADS} REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-g++-${QUORVELLAN_MINGW_THREADS} REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVELLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
