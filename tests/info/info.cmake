telquin_add_test(info_value_texts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ValueTextsTest.cpp
  LIBS telquin_info)

telquin_add_test(info_provider_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProviderTest.cpp
  LIBS telquin_info telquin_test_support)

telquin_add_test(info_shipped_machines_test SHIPPED_MACHINES
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShippedMachinesTest.cpp
  LIBS telquin_info telquin_pstate telquin_sim_launcher telquin_test_support)
