# Barcodes: the encoders against the standards' patterns, the controls printed into a band, and
# the symbols read back by zbarimg or compared with zint's module patterns.
kolvex_add_test(barcode_encode_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/encode_test.cpp
  DEPS kolvex_barcode)
kolvex_add_test(barcode_control_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_test.cpp
  DEPS kolvex_barcode kolvex_data)
kolvex_add_test(barcode_readers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/readers_test.cpp
  DEPS kolvex_barcode kolvex_filters)
add_dependencies(barcode_readers_test kolvex_cli)
