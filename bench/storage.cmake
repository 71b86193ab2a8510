# The page store: adding, saving, loading and paging through reports of many pages.
add_executable(storage_bench ${CMAKE_CURRENT_LIST_DIR}/storage_bench.cpp)
target_link_libraries(storage_bench PRIVATE kolvex_metafile benchmark::benchmark_main)
