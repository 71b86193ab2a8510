# Text controls printing one band per record: captions from data fields, sizes and recording.
add_executable(textcontrols_bench ${CMAKE_CURRENT_LIST_DIR}/textcontrols_bench.cpp)
target_link_libraries(textcontrols_bench PRIVATE kolvex_report benchmark::benchmark_main)
