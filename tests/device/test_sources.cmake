# The texture manager's test sources that both targets build: the host's
# (CMakeLists.txt here, which adds the end-to-end test on its own software
# device) and the Windows target's (tests/windows/unit).
set(texture_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/texture_lookup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_surface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_fill_test.cpp)
