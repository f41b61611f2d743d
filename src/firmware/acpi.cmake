# ACPI table discovery: copies the firmware's tables out of physical memory.
add_library(telquin_acpi
  ${CMAKE_CURRENT_LIST_DIR}/ACPITables.cpp
)
target_include_directories(telquin_acpi PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_acpi PUBLIC telquin_platform)
