# The shell's test sources that both targets build: the readers of the
# command line, in the host's shell_entry_tests (CMakeLists.txt here, which
# adds the entry's own tests) and the Windows target's (tests/windows/unit).
set(command_line_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/command_line_text_test.cpp)
