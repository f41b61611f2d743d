add_executable(telquin_bench_pci_scan ${CMAKE_CURRENT_LIST_DIR}/PCIDeviceListBench.cpp)
target_link_libraries(telquin_bench_pci_scan PRIVATE telquin_pci telquin_hw_access telquin_topology telquin_sim
                      telquin_default_machine benchmark::benchmark)
