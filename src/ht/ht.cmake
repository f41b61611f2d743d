# HyperTransport links: discovery over the PCI capability lists and decoding of their registers.
add_library(telquin_ht
  ${CMAKE_CURRENT_LIST_DIR}/HTDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HTLinkList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HTControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HTInfo.cpp
)
target_include_directories(telquin_ht PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_ht PUBLIC telquin_pci_devices)
