telquin_add_test(telquin_tree_selector_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelectorTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_tree_selector telquin_test_support telquin_sim_launcher Qt6::Test
)
add_dependencies(telquin_tree_selector_test telquin_machines)
target_compile_definitions(telquin_tree_selector_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
