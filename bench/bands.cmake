# The band engine: detail bands printed through a pager onto pages of a page store.
add_executable(bands_bench ${CMAKE_CURRENT_LIST_DIR}/bands_bench.cpp)
target_link_libraries(bands_bench PRIVATE kolvex_report benchmark::benchmark_main)
