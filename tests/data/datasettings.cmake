# Data-set settings that definition files set: parameter values given as text, CSV files named
# by FileName, and field display settings kept by field name.
kolvex_add_test(data_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasettings_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/c_format_settings.cpp
  DEPS kolvex_data)
