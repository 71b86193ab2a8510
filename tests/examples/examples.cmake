# The example database that the build makes from examples/shop.sql.
kolvex_add_test(examples_database_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
  DEPS kolvex_data)
add_dependencies(examples_database_test kolvex_examples)
