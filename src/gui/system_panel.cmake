# The system information panel: BIOS version and brand logo.
add_library(telquin_system_panel
  ${CMAKE_CURRENT_LIST_DIR}/Artwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrandLogo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IMAGES.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IMAGES.h
  ${CMAKE_CURRENT_LIST_DIR}/SetupPreload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupPreload.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfoWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfoWidget.h
)
set_target_properties(telquin_system_panel PROPERTIES AUTOMOC ON)
target_include_directories(telquin_system_panel PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_system_panel PUBLIC
  telquin_smbios telquin_cpu_features telquin_info_text telquin_info_tree telquin_resources Qt6::Widgets)
