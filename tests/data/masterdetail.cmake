# Data links, and master and detail data sets over memory and a SQLite file made by the test.
kolvex_add_test(data_masterdetail_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/datalink_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/masterdetail_test.cpp
  DEPS kolvex_data)
