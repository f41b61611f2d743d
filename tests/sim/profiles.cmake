telquin_add_test(sim_profiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MachineBuilderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwareBuilderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileLoaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmbusModelTest.cpp
  LIBS telquin_sim_profiles)

telquin_add_test(sim_launcher_tests SHIPPED_MACHINES
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LauncherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultMachineTest.cpp
  LIBS telquin_sim_launcher)

# The shipped machines' registers agree with each other; the damaged test machines stay damaged.
telquin_add_test(sim_shipped_machines_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShippedMachinesTest.cpp
  LIBS telquin_sim_launcher)
target_compile_definitions(sim_shipped_machines_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${CMAKE_CURRENT_LIST_DIR}/profiles")
