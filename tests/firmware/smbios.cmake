telquin_add_test(telquin_smbios_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SMBIOSReaderTest.cpp
  LIBS telquin_smbios telquin_hw_access telquin_test_support telquin_sim_launcher
)
target_compile_definitions(telquin_smbios_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")
