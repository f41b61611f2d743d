telquin_add_test(telquin_acpi_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ACPITablesTest.cpp
  LIBS telquin_acpi telquin_hw_access telquin_sim telquin_sim_profiles telquin_default_machine
)
