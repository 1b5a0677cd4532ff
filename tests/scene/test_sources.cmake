# The scene's test sources that both targets build, one list per program:
# the host's (CMakeLists.txt here) and the Windows target's
# (tests/windows/unit). The frame on the software device is the host's alone.
set(scene_maths_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/camera_matrices_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_math_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_test.cpp)
set(sphere_allocation_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/sphere_allocation_failure_test.cpp)
set(scene_device_call_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/frame_drawing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_device_test.cpp)
