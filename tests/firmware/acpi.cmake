telquin_add_test(telquin_acpi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ACPITablesTest.cpp
  LIBS telquin_acpi telquin_hw_access telquin_test_support
)
