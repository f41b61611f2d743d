add_library(telquin_topology
  CPUTopology.cpp
  CPUTopologyQVR.cpp
)
target_include_directories(telquin_topology PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_topology PUBLIC telquin_cpu_features telquin_hw_access telquin_platform)
