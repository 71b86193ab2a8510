# The canvas bridge on hostile pages: a justified line with an enormous room and dashed lines
# far longer than the page.
add_executable(canvasbridge_bench ${CMAKE_CURRENT_LIST_DIR}/canvasbridge_bench.cpp)
target_link_libraries(canvasbridge_bench PRIVATE kolvex_metafile benchmark::benchmark_main)
