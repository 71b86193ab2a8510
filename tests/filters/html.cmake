# The HTML filter: escapes, page markup and documents in both styles (html_filter_test); the
# documents opened by Chromium and parsed by html5lib, with the kolvex commands that write them
# (html_browser_test, which skips where either reader is missing).
kolvex_add_test(filters_html_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_filter_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_html_filter_test kolvex_cli kolvex_examples)
kolvex_add_test(filters_html_browser_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_browser_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_html_browser_test kolvex_cli kolvex_examples)
