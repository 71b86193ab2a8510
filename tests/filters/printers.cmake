# VQTypes and VQPrinters: the paper table and its search by size (with the papers command), the
# printer wrapper without a print system, and printing through the private CUPS server that
# scripts/start-cups.sh starts (those tests skip where it could not be started).
kolvex_add_test(filters_papers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/papers_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_printers_none_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/printers_none_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_printers_cups_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/printers_cups_test.cpp
  DEPS kolvex_filters)
foreach(test filters_papers_test filters_printers_none_test filters_printers_cups_test)
  add_dependencies(${test} kolvex_cli)
endforeach()
