# The tests name no controller class: they reach every controller through the factory registry,
# linked as the executables link it.
telquin_add_test(telquin_smbus_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SMBusMachine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusFactoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusTransactionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusPortTest.cpp
  LIBS telquin_smbus telquin_pci telquin_hw_access telquin_topology telquin_test_support)

# The shipped machines with SMBus controllers, in process and as the tool's child process.
telquin_add_test(telquin_smbus_shipped_test SHIPPED_MACHINES
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SMBusMachine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SMBusShippedTest.cpp
  LIBS telquin_smbus telquin_pci telquin_hw_access telquin_topology telquin_test_support telquin_sim_launcher
       telquin_test_process)

# The executables carry the eight factories: they register themselves and nothing names them,
# so only linking their library whole keeps them.
foreach(executable telquin telquin-sim)
  add_test(NAME smbus_factories_linked_into_${executable}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-linked $<TARGET_FILE:${executable}>
      SMBusFactoryQVRVask SMBusFactoryNYLHX10 SMBusFactoryBCM5785 SMBusFactoryNVidiaMCP2
      SMBusFactoryNVidiaMCP55 SMBusFactorySIS964 SMBusFactoryVIA8235 SMBusFactoryDummy)
endforeach()
