add_executable(sim_core_bench ${CMAKE_CURRENT_LIST_DIR}/SimDriverBench.cpp)
target_link_libraries(sim_core_bench PRIVATE telquin_sim benchmark::benchmark)
