# The RTF filter: its pieces byte for byte, and its documents read back by LibreOffice (skipped
# where LibreOffice or poppler is missing).
kolvex_add_test(filters_rtf_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtf_test.cpp
  DEPS kolvex_filters)
