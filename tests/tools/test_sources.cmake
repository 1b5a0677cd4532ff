# The tools' test sources that both targets build: the arena trace's report,
# in the host's trace_tests (CMakeLists.txt here) and the Windows target's
# (tests/windows/unit).
set(trace_report_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/trace_report_test.cpp)
