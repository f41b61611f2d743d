telquin_add_test(telquin_topology_test
  SOURCES CPUTopologyTest.cpp
  LIBS telquin_topology telquin_test_support)
