# VQUtils: tokens, filters, hexadecimal data, geometry, rotation, justification, temporary
# files, the log, component names and work on the user-interface thread.
add_executable(utils_exit_helper ${CMAKE_CURRENT_LIST_DIR}/exit_helper.cpp)
target_link_libraries(utils_exit_helper PRIVATE kolvex_utils)
kolvex_add_test(utils_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rounding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tokens_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jsontext_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hexdata_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rotate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/justify_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tempfiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/componentname_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/misc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldtext_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/atomicfile_test.cpp
  DEPS kolvex_utils)
add_dependencies(utils_test utils_exit_helper)
target_compile_definitions(utils_test PRIVATE
  UTILS_EXIT_HELPER="$<TARGET_FILE:utils_exit_helper>")
