# The reference customer database, the same rows as the shared benchmark data's generator.
add_executable(make_customers ${CMAKE_CURRENT_LIST_DIR}/make_customers.cpp)
