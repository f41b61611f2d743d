# The information model: the provider every face asks, its per-processor queries and the texts
# it makes of register values. Qt starts here (the texts are Qt strings).
add_library(telquin_info
  ${CMAKE_CURRENT_LIST_DIR}/FeatureQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemApplicability.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoryClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorRegisters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeedRounding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfoProvider.cpp
)
target_include_directories(telquin_info PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_info PUBLIC
  telquin_system_accessor
  telquin_pci
  telquin_ht
  telquin_pstate_tables
  telquin_cpu_features
  telquin_topology
  Qt6::Core)
