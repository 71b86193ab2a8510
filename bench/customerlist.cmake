# The customer list's page model over the shared reference database: data walk, recording
# (straight onto pages or through band surfaces), page store and ".rpf", stage by stage.
add_executable(customerlist_bench ${CMAKE_CURRENT_LIST_DIR}/customerlist_bench.cpp)
target_link_libraries(customerlist_bench PRIVATE kolvex_data kolvex_metafile)
