# kolvex_add_module(NAME SOURCES ... [DEPS ...] [QT ...] [QT_PUBLIC ...]): one static library per
# module folder, installed with its public headers (private ones end in _p.h and stay out of the
# install). QT lists the Qt modules its sources use; QT_PUBLIC those its installed headers include,
# which a host then compiles against too.
set(KOLVEX_MODULES "" CACHE INTERNAL "")

function(kolvex_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;QT;QT_PUBLIC" ${ARGN})
  set(target kolvex_${name})
  # A module folder that has only headers so far is an interface library.
  if(M_SOURCES)
    add_library(${target} STATIC ${M_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(Kolvex::${name} ALIAS ${target})
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${KOLVEX_BUILD_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:include>)
  foreach(q IN LISTS M_QT_PUBLIC)
    target_link_libraries(${target} ${scope} Qt6::${q})
  endforeach()
  if(M_SOURCES)
    foreach(q IN LISTS M_QT)
      target_link_libraries(${target} PRIVATE Qt6::${q})
    endforeach()
  endif()
  target_link_libraries(${target} ${scope} ${M_DEPS})
  install(TARGETS ${target} EXPORT KolvexTargets ARCHIVE DESTINATION lib)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION include/kolvex/${name}
    FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE PATTERN "internal" EXCLUDE)
  set(KOLVEX_MODULES ${KOLVEX_MODULES} ${target} CACHE INTERNAL "")
endfunction()

# kolvex_add_test(NAME SOURCES ... DEPS ... [MODULE m]): one GoogleTest program, its cases
# registered with CTest as "<module>.<Suite>.<Case>" under the label <module>, which is the folder
# of the calling tests/<module>/*.cmake unless MODULE names another.
function(kolvex_add_test name)
  cmake_parse_arguments(T "" "MODULE" "SOURCES;DEPS" ${ARGN})
  if(NOT T_MODULE)
    get_filename_component(T_MODULE ${CMAKE_CURRENT_LIST_DIR} NAME)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} kolvex_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KOLVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KOLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KOLVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Suites named *Tool are developer tools that a program carries; they run only when asked for.
  # The parameter rows have names of their own: their printed bytes would only pad the log.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*Tool.*" NO_PRETTY_VALUES
    TEST_PREFIX "${T_MODULE}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_MODULE}")
endfunction()

# kolvex_fuzz_target(NAME SEED_FOLDER...): tests/fuzz/NAME_fuzz.cpp with seeds in
# tests/fixtures/fuzz/SEED_FOLDER. As a libFuzzer program NAME_fuzz when KOLVEX_FUZZ_LIBFUZZER is
# set (tests/fuzz/CMakeLists.txt), otherwise as the plain program fuzz_NAME_replay that runs the
# target once on every seed, registered as the test fuzz.NAME.
function(kolvex_fuzz_target name)
  set(source ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}_fuzz.cpp)
  set(seeds "")
  foreach(folder IN LISTS ARGN)
    list(APPEND seeds ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/${folder})
  endforeach()
  if(KOLVEX_FUZZ_LIBFUZZER)
    add_executable(${name}_fuzz ${source})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name}_fuzz PRIVATE ${KOLVEX_MODULES} Qt6::Core Qt6::Gui)
    string(REPLACE ";" " " seed_line "${seeds}")
    file(APPEND ${KOLVEX_FUZZ_LIST} "${name}_fuzz ${seed_line}\n")
  else()
    add_executable(fuzz_${name}_replay ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_${name}_replay PRIVATE ${KOLVEX_MODULES} Qt6::Core Qt6::Gui)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name}_replay ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
