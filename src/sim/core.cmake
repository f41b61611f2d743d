add_library(telquin_sim
  ${CMAKE_CURRENT_LIST_DIR}/Catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaultPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IoPorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mappings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicalSpace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestTrace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimPlatform.cpp
)
target_include_directories(telquin_sim PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_sim PUBLIC telquin_platform)
target_compile_definitions(telquin_sim PRIVATE
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
