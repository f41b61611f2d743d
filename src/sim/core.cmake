# The simulated machine as the platform sees it: the model of the machine (model/), the
# simulated QVR Tools Driver acting on it (driver/) and the platform layer it answers
# (platform/). Standard C++ only.
add_library(telquin_sim
  ${CMAKE_CURRENT_LIST_DIR}/model/IoPorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/PhysicalSpace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/PortDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/SmbusSegment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/SmbusController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/VaskController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/VaskIndexController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/HostController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model/smbus/NvidiaController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/Catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/FaultPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/Mappings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/RequestTrace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver/SimDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/SimPlatform.cpp
)
target_include_directories(telquin_sim PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_sim PUBLIC telquin_platform)
target_compile_definitions(telquin_sim PRIVATE
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
