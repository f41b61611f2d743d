telquin_add_test(telquin_aml_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PerformanceStatesTest.cpp
  LIBS telquin_aml telquin_acpi telquin_hw_access telquin_test_support telquin_sim_launcher
)
target_compile_definitions(telquin_aml_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")
