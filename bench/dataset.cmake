# Walking a SQLite query of 1,000,000 rows through the SQL data set, reading every field's
# display text, against a plain Qt Sql loop over the same query.
add_executable(dataset_bench ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp)
target_link_libraries(dataset_bench PRIVATE kolvex_data benchmark::benchmark_main)
