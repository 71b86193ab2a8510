# Skippers, sub-details and the report driver: the record walk, and whole documents prepared
# from memory and SQLite data sets.
kolvex_add_test(report_skipper_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordwalk_test.cpp ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp
  DEPS kolvex_report)
