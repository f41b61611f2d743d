# Machine builders and the profile loader (profile/): everything that turns a description
# into a sim::Machine. Standard C++ only.
add_library(telquin_sim_profiles
  ${CMAKE_CURRENT_LIST_DIR}/profile/MachineBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/AcpiBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/SmbiosBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/SmbusSpec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/ProfileLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile/EmbeddedProfile.cpp
)
target_include_directories(telquin_sim_profiles PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_sim_profiles PUBLIC telquin_sim PRIVATE nlohmann_json::nlohmann_json)
