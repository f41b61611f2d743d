telquin_add_test(sim_profiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MachineBuilderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwareBuilderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileLoaderTest.cpp
  LIBS telquin_sim_profiles)
