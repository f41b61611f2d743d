telquin_add_test(telquin_aml_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerformanceStatesTest.cpp
  LIBS telquin_aml telquin_acpi telquin_hw_access telquin_test_support
)
