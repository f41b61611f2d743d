# The telquin-sim launcher (launcher/): its option handling, testable with any entry point,
# and the executable that runs the tool on a simulated machine. The only part of the system
# that puts the tool and the simulator together.
add_library(telquin_sim_launcher
  ${CMAKE_CURRENT_LIST_DIR}/launcher/MachineCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launcher/Launcher.cpp
)
target_link_libraries(telquin_sim_launcher
  PUBLIC telquin_sim telquin_sim_profiles telquin_default_machine
  PRIVATE nlohmann_json::nlohmann_json)
target_compile_definitions(telquin_sim_launcher PRIVATE
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines"
  TELQUIN_MACHINES_FROM_BINDIR="${TELQUIN_MACHINES_FROM_BINDIR}")

# --screenshot and --window-text: the window face captured once its window shows (Qt).
add_library(telquin_sim_window_capture
  ${CMAKE_CURRENT_LIST_DIR}/launcher/WindowCaptureRunner.cpp
)
target_link_libraries(telquin_sim_window_capture PUBLIC telquin_sim_launcher telquin_gui Qt6::Widgets)

add_executable(telquin-sim ${CMAKE_CURRENT_LIST_DIR}/launcher/main.cpp)
target_link_libraries(telquin-sim PRIVATE telquin_sim_window_capture telquin_app)
# Next to the build's copy of machines/, where shipped profiles are found by name.
set_target_properties(telquin-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(telquin-sim telquin_machines)
install(TARGETS telquin-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
