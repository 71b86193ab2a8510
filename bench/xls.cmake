# Spreadsheet export of the customer list: .xls and .xlsx, a sheet per page and one sheet, beside
# the PDF export of the same pages.
add_executable(xls_bench ${CMAKE_CURRENT_LIST_DIR}/xls_bench.cpp)
target_link_libraries(xls_bench PRIVATE kolvex_filters kolvex_data benchmark::benchmark_main)
