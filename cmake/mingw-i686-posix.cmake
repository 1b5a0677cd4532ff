# Cross build for 32-bit Windows with MinGW-w64, posix thread model (Debian
# package g++-mingw-w64-i686-posix): the cross-built unit tests of
# tests/windows/unit alone. GoogleTest needs std::mutex and
# std::condition_variable, which GCC 12's library has only in this model.
# Nothing built with it ships: cmake/mingw-i686.cmake builds the programs.
set(QUORVELLAN_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
