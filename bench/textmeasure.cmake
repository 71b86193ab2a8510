# Text measurement: per-font advance tables against Qt's font metrics and raw-font advances.
add_executable(textmeasure_bench ${CMAKE_CURRENT_LIST_DIR}/textmeasure_bench.cpp)
target_link_libraries(textmeasure_bench PRIVATE kolvex_platform benchmark::benchmark_main)
