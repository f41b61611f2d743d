telquin_add_test(telquin_catalogue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogueTest.cpp
  LIBS telquin_catalogue telquin_pstate telquin_sim_launcher telquin_test_support)
add_dependencies(telquin_catalogue_test telquin_machines)
target_compile_definitions(telquin_catalogue_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")

telquin_add_test(telquin_rows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowsTest.cpp
  LIBS telquin_catalogue telquin_pstate telquin_sim_launcher telquin_test_support)
add_dependencies(telquin_rows_test telquin_machines)
target_compile_definitions(telquin_rows_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
