# The saver application's test sources that both targets build, one list per
# program: the host's (CMakeLists.txt here, whose application tests add the
# options store and the window procedure) and the Windows target's
# (tests/windows/unit).
set(frame_driver_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/frame_driver_test.cpp)
set(config_dialog_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/config_dialog_test.cpp)
