# The registry of published properties and the colour names.
kolvex_add_test(platform_properties_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/properties_test.cpp
  DEPS kolvex_platform kolvex_data)
