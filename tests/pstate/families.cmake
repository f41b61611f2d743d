# The family factories, tables and transitioners, through the hub's entry points as the rest of
# the system asks for them.
telquin_add_test(telquin_pstate_families_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CurrentStateTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PStateTablesTest.cpp
  LIBS telquin_pstate telquin_system_accessor telquin_topology telquin_hw_access telquin_test_support
       telquin_sim_launcher)
target_compile_definitions(telquin_pstate_families_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")

# The executables carry every family's nine factories: they register themselves and nothing
# names them, so only linking their library whole keeps them.
foreach(executable telquin telquin-sim)
  add_test(NAME pstate_factories_linked_into_${executable}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-linked $<TARGET_FILE:${executable}>
      PStateListFactoryFam0F PStateListFactoryFam10 PStateListFactoryFam11
      PStateTableListFactoryFam0F PStateTableListFactoryFam10 PStateTableListFactoryFam11
      PStateTransitionerFactoryFam0F PStateTransitionerFactoryFam10 PStateTransitionerFactoryFam11)
endforeach()
