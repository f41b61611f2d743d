telquin_add_test(info_value_texts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ValueTextsTest.cpp
  LIBS telquin_info)

telquin_add_test(info_provider_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProviderTest.cpp
  LIBS telquin_info telquin_test_support)

telquin_add_test(info_shipped_machines_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShippedMachinesTest.cpp
  LIBS telquin_info telquin_pstate telquin_sim_launcher telquin_test_support)
add_dependencies(info_shipped_machines_test telquin_machines)
target_compile_definitions(info_shipped_machines_test PRIVATE
  TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
  TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
