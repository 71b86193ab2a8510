# The sources follow .clang-format: a formatting slip fails the suite instead of piling up.
find_program(CLANG_FORMAT_EXECUTABLE NAMES clang-format clang-format-14)
if(CLANG_FORMAT_EXECUTABLE)
  add_test(NAME style.clang_format
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT_EXECUTABLE}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckFormat.cmake)
  set_tests_properties(style.clang_format PROPERTIES LABELS style)
endif()

# Includes follow the layer order of cmake/Layers.cmake; the second test proves that the check
# catches the wrong include planted in a small fixture tree (and passes the right ones beside it).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME style.include_direction
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py ${PROJECT_SOURCE_DIR})
add_test(NAME style.include_direction_catches_a_wrong_include
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
    ${CMAKE_CURRENT_LIST_DIR}/layers_fixture)
set_tests_properties(style.include_direction style.include_direction_catches_a_wrong_include
  PROPERTIES LABELS style)
set_tests_properties(style.include_direction_catches_a_wrong_include PROPERTIES
  PASS_REGULAR_EXPRESSION "platform/wrong\\.h:4: platform includes report, a higher layer"
  FAIL_REGULAR_EXPRESSION "right\\.h")
