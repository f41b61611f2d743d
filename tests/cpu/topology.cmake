telquin_add_test(telquin_topology_test
  SOURCES topology_test.cpp
  LIBS telquin_topology telquin_sim telquin_sim_profiles)
