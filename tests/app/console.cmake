# The console face as users see it: golden outputs of every shipped machine.
telquin_add_test(app_console_golden_test
  SOURCES ConsoleGoldenTest.cpp
  LIBS telquin_test_process)
target_compile_definitions(app_console_golden_test PRIVATE
  TELQUIN_CONSOLE_GOLDENS="${CMAKE_CURRENT_LIST_DIR}/console"
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
# The machines are found by listing the folder when the tests are discovered; a golden added or
# changed rebuilds the test, so that discovery sees it.
file(GLOB_RECURSE console_goldens CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/console/*.out)
set_source_files_properties(ConsoleGoldenTest.cpp PROPERTIES OBJECT_DEPENDS "${console_goldens}")

telquin_add_test(app_console_run_test
  SOURCES ConsoleRunTest.cpp
  LIBS telquin_test_process telquin_test_support)
