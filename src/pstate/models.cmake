# The P-state models of families 0Fh, 10h and 11h.
add_library(telquin_pstate_models
  ${CMAKE_CURRENT_LIST_DIR}/PStateReads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtendedConfigAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HardwarePState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PStateFam0F.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PStateFam10.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PStateFam11.cpp
)
target_include_directories(telquin_pstate_models PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pstate_models PUBLIC telquin_base telquin_system_accessor telquin_cpu_features)
