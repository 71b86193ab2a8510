# Barcodes: encoding alone, and data barcodes printed one record after the other as bitmaps or
# as vector bars.
add_executable(barcode_bench ${CMAKE_CURRENT_LIST_DIR}/barcode_bench.cpp)
target_link_libraries(barcode_bench PRIVATE kolvex_barcode benchmark::benchmark_main)
