# The P-state tables of each family and the transitioners that read the present P-state.
add_library(telquin_pstate_tables
  ${CMAKE_CURRENT_LIST_DIR}/tables/HardwarePStateTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tables/PStateTableFam0F.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tables/PStateTableFam10.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tables/PStateTableFam11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitioners/CurrentPState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitioners/PStateTransitionerFam0F.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitioners/PStateTransitionerFam10.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitioners/PStateTransitionerFam11.cpp
)
target_include_directories(telquin_pstate_tables PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pstate_tables PUBLIC telquin_pstate_models)
