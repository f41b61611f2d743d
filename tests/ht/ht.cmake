telquin_add_test(telquin_ht_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HTLinksTest.cpp
  LIBS telquin_ht telquin_system_accessor telquin_hw_access telquin_test_support
)
