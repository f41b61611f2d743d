telquin_add_test(telquin_views_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessorViewsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_views telquin_pstate telquin_sim_launcher telquin_test_support Qt6::Test)
