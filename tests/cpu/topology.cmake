telquin_add_test(telquin_topology_test
  SOURCES CPUTopologyTest.cpp
  LIBS telquin_topology telquin_test_support)

# Every shipped machine through the real discovery.
telquin_add_test(telquin_shipped_topology_test SHIPPED_MACHINES
  SOURCES ShippedTopologyTest.cpp
  LIBS telquin_topology telquin_test_support telquin_sim_launcher)
