# Script mode: clang-format --dry-run --Werror over every C++ source of the tree: the module
# folders of cmake/Layers.cmake (those that exist), the tests and the benchmarks.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(patterns "")
foreach(folder IN LISTS KOLVEX_LAYERS ITEMS tests bench)
  list(APPEND patterns ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB_RECURSE sources ${patterns})
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Files differ from .clang-format (run clang-format -i on them):\n${out}")
endif()
