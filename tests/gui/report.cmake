telquin_add_test(telquin_report_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_report telquin_pstate telquin_sim_launcher telquin_test_support)
add_dependencies(telquin_report_test telquin_machines)
target_compile_definitions(telquin_report_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
