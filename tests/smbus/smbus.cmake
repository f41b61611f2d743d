# The tests name no controller class: they reach every controller through the factory registry,
# linked as the executables link it.
telquin_add_test(telquin_smbus_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SMBusMachine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusFactoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusTransactionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusPortTest.cpp
  LIBS telquin_smbus telquin_pci telquin_hw_access telquin_topology telquin_test_support)
