# The page store and the prepared-report file; the kolvex commands that look into them.
kolvex_add_test(metafile_storage_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/storage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rpf_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpegimages_test.cpp
  DEPS kolvex_metafile)
kolvex_add_test(metafile_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_store_test.cpp
  DEPS kolvex_metafile)
add_dependencies(metafile_cli_test kolvex_cli)
