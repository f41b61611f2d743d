telquin_add_test(cpu_features_test
  SOURCES CPUFeaturesTest.cpp
  LIBS telquin_cpu_features telquin_hw_access telquin_test_support)
