# Installs the library into a scratch prefix and builds and runs a consumer with find_package.
set(pkg_prefix ${PROJECT_BINARY_DIR}/package-test/prefix)
set(pkg_build ${PROJECT_BINARY_DIR}/package-test/consumer)
# A sanitized library needs a sanitized link of the consumer.
set(pkg_link_flags "")
if(KOLVEX_SANITIZE)
  set(pkg_link_flags "-fsanitize=address,undefined")
endif()
add_test(NAME package.find_package
  COMMAND ${CMAKE_COMMAND}
    -DPREFIX=${pkg_prefix} -DBUILD=${pkg_build}
    -DBINARY_DIR=${PROJECT_BINARY_DIR}
    -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/consumer
    "-DLINK_FLAGS=${pkg_link_flags}"
    -P ${PROJECT_SOURCE_DIR}/cmake/PackageConsumerTest.cmake)
set_tests_properties(package.find_package PROPERTIES TIMEOUT 600 LABELS package)
