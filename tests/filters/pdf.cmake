# The PDF filter: the writer's pieces byte for byte, and whole files read back by independent
# readers (qpdf, poppler's pdfinfo, pdftotext and pdftoppm; those tests skip where a reader is
# missing).
kolvex_add_test(filters_pdf_writer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_writer_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_pdf_readers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_readers_test.cpp
  DEPS kolvex_filters)
kolvex_add_test(filters_pdf_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_filter_test.cpp
  DEPS kolvex_filters)
add_dependencies(filters_pdf_filter_test kolvex_cli)
