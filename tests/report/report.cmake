# Report elements: the control model, the settings objects and their published properties.
kolvex_add_test(report_control_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_test.cpp ${CMAKE_CURRENT_LIST_DIR}/appearance_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/report_classes_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/site_test.cpp
  DEPS kolvex_report)

# Bands, detail grids, pagers and groups printed through a stand-in report.
kolvex_add_test(report_pager_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pager_test.cpp
  DEPS kolvex_report)

# Text controls printed into sites.
kolvex_add_test(report_textcontrols_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/textcontrols_test.cpp
  DEPS kolvex_report)

# Data results, the report's expression callbacks, and totals per group over SQLite.
kolvex_add_test(report_dbresult_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbresult_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/c_format_settings.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dbresult_group_test.cpp
  DEPS kolvex_report)

# The rich-text interpreter and the rich-text controls.
kolvex_add_test(report_richtext_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/richtext_test.cpp
  DEPS kolvex_report)

# The rich-text documents read back by LibreOffice (skipped without soffice).
kolvex_add_test(report_richtext_libreoffice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/richtext_libreoffice_test.cpp
  DEPS kolvex_report)

# Charts: ticks, collecting and folding, and the recorded geometry of prepared reports.
kolvex_add_test(report_chart_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_test.cpp
  DEPS kolvex_report)

# Images, data images and drawings printed into a band, and stored through definitions.
kolvex_add_test(report_image_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp
  DEPS kolvex_report kolvex_definitions Qt6::Sql)
