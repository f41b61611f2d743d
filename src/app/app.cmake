add_library(telquin_app
  CommandLine.cpp
  EntryPoint.cpp
  FatalError.cpp
  Headless.cpp
  LocalRendezvous.cpp
  LocalRendezvous.h
  QtSingleApplication.cpp
  QtSingleApplication.h
  RuntimeDirectory.cpp
  Startup.cpp
)
set_target_properties(telquin_app PROPERTIES AUTOMOC ON)
target_include_directories(telquin_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_app PUBLIC
  telquin_gui
  telquin_info
  telquin_cpu_features
  telquin_hw_access
  telquin_system_accessor
  telquin_pci
  telquin_pstate
  telquin_smbus
  telquin_topology
  telquin_platform
  Qt6::Widgets)

add_executable(telquin main.cpp)
target_link_libraries(telquin PRIVATE telquin_app)
install(TARGETS telquin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
