# Script mode: clang-format --dry-run --Werror over every C++ source of the tree.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h
  ${SOURCE_DIR}/utils/*.cpp ${SOURCE_DIR}/utils/*.h
  ${SOURCE_DIR}/metafile/*.cpp ${SOURCE_DIR}/metafile/*.h
  ${SOURCE_DIR}/data/*.cpp ${SOURCE_DIR}/data/*.h
  ${SOURCE_DIR}/filters/*.cpp ${SOURCE_DIR}/filters/*.h
  ${SOURCE_DIR}/cli/*.cpp ${SOURCE_DIR}/cli/*.h
  ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
  ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Files differ from .clang-format (run clang-format -i on them):\n${out}")
endif()
