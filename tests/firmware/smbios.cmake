telquin_add_test(telquin_smbios_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SMBIOSReaderTest.cpp
  LIBS telquin_smbios telquin_hw_access telquin_test_support telquin_sim_launcher
)
add_dependencies(telquin_smbios_test telquin_machines)
target_compile_definitions(telquin_smbios_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines"
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")
