telquin_add_test(telquin_report_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_report telquin_pstate telquin_sim_launcher telquin_test_support)
