# The expression parser: scanner, tree building, evaluation, name resolution and its errors.
kolvex_add_test(parser_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/compile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/evaluate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/properties_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/c_format_settings.cpp
  DEPS kolvex_parser)
