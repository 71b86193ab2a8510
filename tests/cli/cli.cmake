# The kolvex render command end to end over the examples, and the examples' round trip through
# saving and loading their definitions.
kolvex_add_test(cli_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp ${CMAKE_CURRENT_LIST_DIR}/examples_test.cpp
  DEPS kolvex_definitions Qt6::Sql)
add_dependencies(cli_render_test kolvex_cli kolvex_examples)
