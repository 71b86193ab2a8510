# Report definition files: the JSON reader and writer, loading and saving component trees.
kolvex_add_test(definitions_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/definition_test.cpp ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checks_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/c_format_settings.cpp
  DEPS kolvex_definitions Qt6::Sql)
add_dependencies(definitions_test kolvex_examples)
