# The PCI configuration routes and the list of functions present.
add_library(telquin_pci
  ${CMAKE_CURRENT_LIST_DIR}/PCIDeviceList.cpp
)
target_include_directories(telquin_pci PUBLIC ${PROJECT_SOURCE_DIR}/src)
