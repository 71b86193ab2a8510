# A product catalogue with a JPEG photo per product, or one logo per page, through the report
# engine and the PDF export.
add_executable(catalogue_bench ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp)
target_link_libraries(catalogue_bench PRIVATE kolvex_report)
