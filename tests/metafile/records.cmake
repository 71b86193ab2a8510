# Meta records: byte forms, code constants, number form, clipping, font names.
kolvex_add_test(metafile_records_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp
  DEPS kolvex_metafile)
