# The list of PCI functions present, over any PCI accessor. Apart from the routes, so that the
# hub can keep one list for the whole run.
add_library(telquin_pci_devices
  ${CMAKE_CURRENT_LIST_DIR}/PCIDeviceList.cpp
)
target_include_directories(telquin_pci_devices PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pci_devices PUBLIC telquin_hw_access)
