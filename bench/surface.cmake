# Recording, saving, loading and replaying pages.
add_executable(surface_bench ${CMAKE_CURRENT_LIST_DIR}/surface_bench.cpp)
target_link_libraries(surface_bench PRIVATE kolvex_metafile benchmark::benchmark_main)
