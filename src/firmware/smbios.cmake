# SMBIOS reader: the BIOS strings from the firmware's structure table.
add_library(telquin_smbios
  ${CMAKE_CURRENT_LIST_DIR}/SMBIOSReader.cpp
)
target_include_directories(telquin_smbios PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_smbios PUBLIC telquin_base)
