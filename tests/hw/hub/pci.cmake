telquin_add_test(telquin_pci_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PCIRoutesTest.cpp
  LIBS telquin_pci telquin_hw_access telquin_topology telquin_test_support
)
