# The kolvex render command end to end over the examples, and the examples' round trip through
# saving and loading their definitions.
kolvex_add_test(cli_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp ${CMAKE_CURRENT_LIST_DIR}/examples_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/charts_test.cpp
  DEPS kolvex_definitions Qt6::Sql)
add_dependencies(cli_render_test kolvex_cli kolvex_examples)

# The product catalogue's pictures read back by poppler (skipped without poppler-utils).
kolvex_add_test(cli_catalogue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp
  DEPS Qt6::Gui Qt6::Sql)
add_dependencies(cli_catalogue_test kolvex_cli kolvex_examples)

# The author's commands beside render: the reference from the registry (checked against the
# committed docs and, with python3-jsonschema, against every definition), check and info.
kolvex_add_test(cli_authoring_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/authoring_test.cpp
  DEPS kolvex_definitions)
add_dependencies(cli_authoring_test kolvex_cli kolvex_examples)

# The command-line reader of every command, and the program's message lines.
kolvex_add_test(cli_options_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp ${CMAKE_CURRENT_LIST_DIR}/messageline_test.cpp
  DEPS kolvex_cli_commands)

# The kolvex command with a format of the test's own, to see the table of formats reach the
# commands.
add_executable(kolvex_fakeformat ${PROJECT_SOURCE_DIR}/cli/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_format.cpp)
target_link_libraries(kolvex_fakeformat PRIVATE kolvex_cli_commands)
kolvex_add_test(cli_formats_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formats_test.cpp
  DEPS kolvex_metafile)
add_dependencies(cli_formats_test kolvex_fakeformat kolvex_examples)

# kolvex render --each: the plan of a batch, and batches of the example invoices end to end.
kolvex_add_test(cli_batch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/batch_test.cpp
  DEPS kolvex_cli_commands)
add_dependencies(cli_batch_test kolvex_cli kolvex_examples)
