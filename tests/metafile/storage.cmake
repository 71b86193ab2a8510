# The page store and the prepared-report file; the kolvex commands that look into them.
kolvex_add_test(storage_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/storage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rpf_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage_writer_test.cpp
  DEPS kolvex_metafile)
kolvex_add_test(cli_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_store_test.cpp
  DEPS kolvex_metafile)
add_dependencies(cli_store_test kolvex_cli)
