telquin_add_test(app_startup_checks_test
  SOURCES StartupChecksTest.cpp
  LIBS telquin_app telquin_sim)

# Start-up as users see it: the simulated tool run as a child process.
if(TARGET telquin-sim)
  set(tool_definitions
    TELQUIN_SIM_EXECUTABLE="$<TARGET_FILE:telquin-sim>"
    TELQUIN_OTHER_VENDOR_MACHINE="other-vendor"
    TELQUIN_FAMILY13H_MACHINE="family-13h"
    TELQUIN_NO_DRIVER_MACHINE="no-driver"
    TELQUIN_TEST_PROFILES="${CMAKE_CURRENT_LIST_DIR}/profiles")

  telquin_add_test(app_startup_process_test
    SOURCES StartupProcessTest.cpp ToolProcess.h
    LIBS Qt6::Core)
  target_compile_definitions(app_startup_process_test PRIVATE ${tool_definitions})
  add_dependencies(app_startup_process_test telquin-sim)

  telquin_add_test(app_single_instance_test
    SOURCES SingleInstanceTest.cpp ToolProcess.h
    LIBS telquin_app)
  target_compile_definitions(app_single_instance_test PRIVATE ${tool_definitions})
  add_dependencies(app_single_instance_test telquin-sim)
endif()

telquin_add_test(app_entry_point_test
  SOURCES EntryPointTest.cpp
  LIBS telquin_app telquin_sim)
