# Cross build for 32-bit Windows with MinGW-w64 (Debian package g++-mingw-w64-i686).
# The i686 target does its float arithmetic on SSE2, not on the x87 unit whose
# extended precision would change the arena's results.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The compilers of the posix thread model (winpthreads, linked statically like
# the other runtimes): GCC 12's library has std::mutex and std::thread only
# there, and the cross-built GoogleTest of tests/windows/unit needs them.
set(QUORVELLAN_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORVELLAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVELLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

