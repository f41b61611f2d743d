telquin_add_test(telquin_system_panel_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemPanelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_system_panel telquin_topology telquin_hw_access telquin_test_support telquin_sim_launcher
)
