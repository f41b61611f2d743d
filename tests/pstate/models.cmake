telquin_add_test(telquin_pstate_models_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PStateFam0FTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PStateFam10Test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PStateFam11Test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PStateComparisonTest.cpp
  LIBS telquin_pstate_models telquin_topology telquin_hw_access telquin_test_support)
