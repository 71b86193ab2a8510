# The data layer: fields and the data sets over memory, CSV, SQLite (a real file made by the
# test), PostgreSQL (a private server the test starts, where one is installed) and Qt item
# models; and the kolvex query and format commands.
kolvex_add_test(data_field_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_test.cpp
  DEPS kolvex_data)

kolvex_add_test(data_dataset_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dataset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_internals_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dataset_postgres_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvpicture_test.cpp
  DEPS kolvex_data)

# The authorizer on a connection of the test's own, through the SQLite library itself.
find_package(SQLite3 REQUIRED)
kolvex_add_test(data_sqlauthorizer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlauthorizer_test.cpp
  DEPS kolvex_data SQLite::SQLite3)

kolvex_add_test(data_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_cli_test.cpp
  DEPS Qt6::Core Qt6::Sql)
add_dependencies(data_cli_test kolvex_cli)
