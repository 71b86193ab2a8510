# VQConsts: the locale tables and their choice, the job-title pattern, the version message rules
# and the message service that keeps them from blocking.
kolvex_add_test(utils_consts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/consts_test.cpp
  DEPS kolvex_utils)
