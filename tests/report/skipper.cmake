# Skippers: the record walk over data sets and host events, with the host's record actions.
kolvex_add_test(report_skipper_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recordwalk_test.cpp
  DEPS kolvex_report)
