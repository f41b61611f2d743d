add_executable(telquin_bench_ht_links ${CMAKE_CURRENT_LIST_DIR}/HTLinkListBench.cpp)
target_link_libraries(telquin_bench_ht_links PRIVATE telquin_ht telquin_pci telquin_hw_access telquin_topology
                      telquin_sim telquin_default_machine benchmark::benchmark)
