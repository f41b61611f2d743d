add_library(telquin_cpu_features
  CPUFeatures.cpp
)
target_include_directories(telquin_cpu_features PUBLIC ${PROJECT_SOURCE_DIR}/src)
