telquin_add_test(telquin_ht_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HTLinksTest.cpp
  LIBS telquin_ht telquin_system_accessor telquin_hw_access telquin_test_support telquin_sim_launcher
)
target_compile_definitions(telquin_ht_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")
