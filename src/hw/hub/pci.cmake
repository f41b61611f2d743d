# The PCI configuration routes.
add_library(telquin_pci
  ${CMAKE_CURRENT_LIST_DIR}/PCIExtHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCI_gen.cpp
)
target_include_directories(telquin_pci PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pci PUBLIC telquin_pci_devices telquin_acpi telquin_system_accessor telquin_cpu_features telquin_platform)
