# Variants and the number, date and mask formatting with their locale settings.
kolvex_add_test(platform_format_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/variant_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_number_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_number_paths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_date_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_mask_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formatsettings_test.cpp
  DEPS kolvex_platform)
