# HTML export of the customer list, as one document and as one document per page.
add_executable(html_bench ${CMAKE_CURRENT_LIST_DIR}/html_bench.cpp)
target_link_libraries(html_bench PRIVATE kolvex_filters kolvex_data benchmark::benchmark_main)
