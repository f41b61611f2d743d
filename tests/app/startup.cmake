telquin_add_test(app_startup_checks_test
  SOURCES StartupChecksTest.cpp
  LIBS telquin_app telquin_test_support)

# Start-up as users see it: the simulated tool run as a child process.
set(tool_definitions
  TELQUIN_OTHER_VENDOR_MACHINE="other-vendor"
  TELQUIN_FAMILY13H_MACHINE="family-13h"
  TELQUIN_NO_DRIVER_MACHINE="no-driver"
  TELQUIN_TEST_PROFILES="${CMAKE_CURRENT_LIST_DIR}/profiles")

telquin_add_test(app_startup_process_test
  SOURCES StartupProcessTest.cpp
  LIBS telquin_test_process)
target_compile_definitions(app_startup_process_test PRIVATE ${tool_definitions})

telquin_add_test(app_single_instance_test
  SOURCES SingleInstanceTest.cpp
  LIBS telquin_app telquin_test_process)

telquin_add_test(app_entry_point_test
  SOURCES EntryPointTest.cpp
  LIBS telquin_app telquin_test_support)

telquin_add_test(app_runtime_directory_test
  SOURCES RuntimeDirectoryTest.cpp
  LIBS telquin_app)

# The shipped machines as users meet them, and the damaged test machines.
telquin_add_test(app_shipped_machines_process_test
  SOURCES ShippedMachinesProcessTest.cpp
  LIBS telquin_test_process)
target_compile_definitions(app_shipped_machines_process_test PRIVATE
  TELQUIN_DAMAGED_PROFILES="${PROJECT_SOURCE_DIR}/tests/sim/profiles")
add_dependencies(app_shipped_machines_process_test telquin_machines)

# The window face through telquin-sim --screenshot, offscreen and under xvfb-run (one X server
# at a time: only this test starts them, one after the other).
telquin_add_test(app_window_face_process_test
  SOURCES WindowFaceProcessTest.cpp
  LIBS telquin_test_process Qt6::Gui)
target_compile_definitions(app_window_face_process_test PRIVATE
  TELQUIN_DESKTOP_LEAKS="${CMAKE_CURRENT_LIST_DIR}/desktop-leaks.supp")
add_dependencies(app_window_face_process_test telquin_machines)

telquin_add_test(app_window_face_test
  SOURCES WindowFaceTest.cpp
  LIBS telquin_app telquin_test_support)

# --window-text of every shipped machine against its golden file.
telquin_add_test(app_window_text_golden_test
  SOURCES WindowTextGoldenTest.cpp
  LIBS telquin_test_process)
target_compile_definitions(app_window_text_golden_test PRIVATE
  TELQUIN_WINDOW_TEXT_GOLDENS="${CMAKE_CURRENT_LIST_DIR}/window-text")
add_dependencies(app_window_text_golden_test telquin_machines)
