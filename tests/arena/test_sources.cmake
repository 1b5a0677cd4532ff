# The arena's test sources, one list for both targets: the host's
# (CMakeLists.txt here) and the Windows target's (tests/windows/unit).
set(arena_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/start_arena_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paddle_steering_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ball_motion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stray_balls_test.cpp)
