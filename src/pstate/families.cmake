# The family-keyed factories of families 0Fh, 10h and 11h with what they build products from.
# They register themselves, so the library is linked whole: link telquin_pstate.
telquin_add_registering_library(telquin_pstate
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/factories/ScalingCPUs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factories/NodeLinks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factories/TableSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factories/PStateFactoriesFam0F.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factories/PStateFactoriesFam10.cpp
    ${CMAKE_CURRENT_LIST_DIR}/factories/PStateFactoriesFam11.cpp
  LIBS telquin_pstate_tables telquin_topology telquin_aml telquin_ht)
