# The draft printer filter: command codes, the exact bytes of small pages, the outputs and their
# failures, and whole reports read back by a decoder of the printer codes (through the raw queue
# of scripts/start-cups.sh where it runs).
kolvex_add_test(filters_draft_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draft_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_draft_print_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draft_print_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_draft_print_test kolvex_cli kolvex_examples)
