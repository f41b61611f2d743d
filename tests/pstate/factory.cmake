telquin_add_test(telquin_pstate_factory_test
  SOURCES factory_test.cpp
  LIBS telquin_pstate_factory)
