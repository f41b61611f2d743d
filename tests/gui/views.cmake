telquin_add_test(telquin_views_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorViewsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_views telquin_pstate telquin_sim_launcher telquin_test_support Qt6::Test)
add_dependencies(telquin_views_test telquin_machines)
target_compile_definitions(telquin_views_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
