telquin_add_test(telquin_catalogue_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogueTest.cpp
  LIBS telquin_catalogue telquin_pstate telquin_sim_launcher telquin_test_support)

telquin_add_test(telquin_rows_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowsTest.cpp
  LIBS telquin_catalogue telquin_pstate telquin_sim_launcher telquin_test_support)
