telquin_add_test(telquin_system_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemPanelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_system_panel telquin_topology telquin_hw_access telquin_test_support telquin_sim_launcher
)
add_dependencies(telquin_system_panel_test telquin_machines)
target_compile_definitions(telquin_system_panel_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
