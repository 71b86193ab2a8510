# PDF export of the customer list: a benchmark of the export and of prepare plus export, and a
# program that does both in one run for timing against other programs.
add_executable(pdf_bench ${CMAKE_CURRENT_LIST_DIR}/pdf_bench.cpp)
target_link_libraries(pdf_bench PRIVATE kolvex_filters kolvex_data benchmark::benchmark_main)
add_executable(customer_list_pdf ${CMAKE_CURRENT_LIST_DIR}/customer_list_pdf.cpp)
target_link_libraries(customer_list_pdf PRIVATE kolvex_filters kolvex_data)
