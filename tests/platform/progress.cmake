# The progress service and its window, the event pump.
kolvex_add_test(platform_progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/progress_test.cpp
  DEPS kolvex_platform)
