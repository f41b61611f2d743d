if(TARGET telquin-sim)
  telquin_add_test(telquin_topology_startup_test
    SOURCES topology_startup_test.cpp
    LIBS Qt6::Core)
  add_dependencies(telquin_topology_startup_test telquin-sim)
  target_compile_definitions(telquin_topology_startup_test PRIVATE
    TELQUIN_SIM="$<TARGET_FILE:telquin-sim>"
    TOPOLOGY_PROFILES="${CMAKE_CURRENT_SOURCE_DIR}/profiles")
endif()
