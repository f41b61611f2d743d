# The PCI configuration routes and the list of functions present.
add_library(telquin_pci
  ${CMAKE_CURRENT_LIST_DIR}/PCIExtHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCI_gen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCIDeviceList.cpp
)
target_include_directories(telquin_pci PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pci PUBLIC telquin_acpi telquin_system_accessor telquin_cpu_features telquin_platform)
