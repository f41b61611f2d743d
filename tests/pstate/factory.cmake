telquin_add_test(telquin_pstate_factory_test
  SOURCES FactoryTest.cpp
  LIBS telquin_pstate_factory)
