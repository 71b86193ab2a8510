# The preview control over the customer list's store on the offscreen platform: first paint of
# a page and scrolling frames.
add_executable(preview_bench ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_link_libraries(preview_bench PRIVATE kolvex_preview kolvex_data benchmark::benchmark_main)
