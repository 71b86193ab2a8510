# The canvas bridge: conversions, canvas routines, image data and font metrics.
kolvex_add_test(metafile_vcl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vcl_test.cpp
  DEPS kolvex_metafile)
