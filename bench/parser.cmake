# A typical total expression compiled once and evaluated 1,000,000 times, against compiling the
# text again for every evaluation.
add_executable(parser_bench ${CMAKE_CURRENT_LIST_DIR}/parser_bench.cpp)
target_link_libraries(parser_bench PRIVATE kolvex_parser kolvex_data benchmark::benchmark_main)
