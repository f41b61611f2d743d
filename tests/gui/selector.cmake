telquin_add_test(telquin_tree_selector_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelectorTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_tree_selector telquin_test_support telquin_sim_launcher Qt6::Test
)
