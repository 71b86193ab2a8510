# The rich-text interpreter on a LibreOffice document and on hostile font tables, and the data
# rich text printing one record after the other.
add_executable(richtext_bench ${CMAKE_CURRENT_LIST_DIR}/richtext_bench.cpp)
target_link_libraries(richtext_bench PRIVATE kolvex_report benchmark::benchmark_main)
target_compile_definitions(richtext_bench PRIVATE KOLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
