# Number display texts: the common plain patterns through the public formatter (short path)
# against the general pattern formatter, for doubles and integers.
add_executable(format_bench ${CMAKE_CURRENT_LIST_DIR}/format_bench.cpp)
target_link_libraries(format_bench PRIVATE kolvex_platform benchmark::benchmark_main)
