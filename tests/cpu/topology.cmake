telquin_add_test(telquin_topology_test
  SOURCES CPUTopologyTest.cpp
  LIBS telquin_topology telquin_test_support)

# Every shipped machine through the real discovery.
telquin_add_test(telquin_shipped_topology_test
  SOURCES ShippedTopologyTest.cpp
  LIBS telquin_topology telquin_test_support telquin_sim_launcher)
add_dependencies(telquin_shipped_topology_test telquin_machines)
target_compile_definitions(telquin_shipped_topology_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
