# The kolvex render command end to end over the examples, and the examples' round trip through
# saving and loading their definitions.
kolvex_add_test(cli_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp ${CMAKE_CURRENT_LIST_DIR}/examples_test.cpp
  DEPS kolvex_definitions Qt6::Sql)
add_dependencies(cli_render_test kolvex_cli kolvex_examples)

# The author's commands beside render: the reference from the registry (checked against the
# committed docs and, with python3-jsonschema, against every definition), check and info.
kolvex_add_test(cli_authoring_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/authoring_test.cpp
  DEPS kolvex_definitions)
add_dependencies(cli_authoring_test kolvex_cli kolvex_examples)
