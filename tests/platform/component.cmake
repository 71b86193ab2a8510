# Components: ownership, names, removal notification and state.
kolvex_add_test(platform_component_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/component_test.cpp
  DEPS kolvex_platform)
