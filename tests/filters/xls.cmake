# The spreadsheet filters: the layout and the value recognition, the BIFF8 records and the
# compound file byte for byte, and whole files read by xlrd, olefile, openpyxl and LibreOffice
# (those tests skip where a reader is missing).
kolvex_add_test(filters_xls_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_layout_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_xls_biff8_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_biff8_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_xls_readers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_readers_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_xls_readers_test kolvex_cli kolvex_examples)
kolvex_add_test(filters_xls_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xls_filter_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_xls_filter_test kolvex_cli kolvex_examples)
