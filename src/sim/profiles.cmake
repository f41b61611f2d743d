# Machine builders and the profile loader: everything that turns a description into a
# sim::Machine. Standard C++ only.
add_library(telquin_sim_profiles
  ${CMAKE_CURRENT_LIST_DIR}/MachineBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AcpiBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmbiosBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileLoader.cpp
)
target_include_directories(telquin_sim_profiles PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_sim_profiles PUBLIC telquin_platform PRIVATE nlohmann_json::nlohmann_json)

# The telquin-sim launcher's option handling, testable with any entry point.
add_library(telquin_sim_launcher
  ${CMAKE_CURRENT_LIST_DIR}/MachineCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Launcher.cpp
)
target_link_libraries(telquin_sim_launcher
  PUBLIC telquin_sim telquin_sim_profiles telquin_default_machine
  PRIVATE nlohmann_json::nlohmann_json)
target_compile_definitions(telquin_sim_launcher PRIVATE TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
