# The report engine preparing the customer list over the shared reference database.
add_executable(report_prepare_bench ${CMAKE_CURRENT_LIST_DIR}/report_prepare_bench.cpp)
target_link_libraries(report_prepare_bench PRIVATE kolvex_report)
