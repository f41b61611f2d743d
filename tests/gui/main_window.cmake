telquin_add_test(telquin_main_window_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WidgetTestMain.cpp
  LIBS telquin_app telquin_gui telquin_sim_launcher telquin_test_support Qt6::Test
)
target_compile_definitions(telquin_main_window_test PRIVATE
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
