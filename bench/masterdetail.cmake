# Detail data sets following a master: the SQL data set re-bound at each move (on the direct
# SQLite path and on Qt Sql) against closing and opening it with a new parameter; the memory
# data set by key; and what a move costs a data set that nobody listens to.
add_executable(masterdetail_bench ${CMAKE_CURRENT_LIST_DIR}/masterdetail_bench.cpp)
target_link_libraries(masterdetail_bench PRIVATE kolvex_data benchmark::benchmark_main)
