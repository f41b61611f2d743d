# telquin-sim: the tool on a simulated machine. Built once the tool's entry point exists.
if(TARGET telquin_app)
  add_executable(telquin-sim ${CMAKE_CURRENT_LIST_DIR}/telquin_sim_main.cpp)
  target_link_libraries(telquin-sim PRIVATE telquin_sim_launcher telquin_app)
  # Next to the build's copy of machines/, where shipped profiles are found by name.
  set_target_properties(telquin-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(telquin-sim telquin_machines)
endif()
