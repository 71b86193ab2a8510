# Reports evaluating formulas through a linked parser, over memory and SQLite data sets.
kolvex_add_test(report_expressions_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/expressions_test.cpp
  DEPS kolvex_report)
