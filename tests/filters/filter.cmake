# VQFilters and VQSpoolFilter: the page loop, the registry and save filters' output; the printer
# filter and kolvex print through the private CUPS PDF queue (skipped where it could not start).
kolvex_add_test(filters_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_spoolfilter_cups_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/spoolfilter_cups_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_spoolfilter_cups_test kolvex_cli)
