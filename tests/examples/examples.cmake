# The example database that the build makes from examples/shop.sql.
kolvex_add_test(examples_database_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
  DEPS kolvex_data)
add_dependencies(examples_database_test kolvex_examples)

# The benchmarks' reference customer data from the project's own generator (bench/).
kolvex_add_test(examples_customerdata_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/customerdata_test.cpp
  DEPS Qt6::Sql)
if(KOLVEX_BUILD_BENCH)
  add_dependencies(examples_customerdata_test make_customers)
endif()
