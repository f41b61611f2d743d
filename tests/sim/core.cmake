telquin_add_test(sim_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SimDriverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SimPlatformTest.cpp
  LIBS telquin_sim)
target_compile_definitions(sim_core_tests PRIVATE
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
