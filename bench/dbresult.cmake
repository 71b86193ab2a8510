# Data results computing 100,000 records: a field's sum, and a formula of built-in functions
# evaluated through the report's callbacks, compiled once or for every record.
add_executable(dbresult_bench ${CMAKE_CURRENT_LIST_DIR}/dbresult_bench.cpp)
target_link_libraries(dbresult_bench PRIVATE kolvex_report benchmark::benchmark_main)
