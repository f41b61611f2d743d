# Driver requests failed from outside, as users can: every request of a run in turn.
telquin_add_test(app_fault_sweep_test
  SOURCES FaultSweepTest.cpp
  LIBS telquin_test_process telquin_test_support)
