telquin_add_test(telquin_info_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrintableTextTest.cpp
  LIBS telquin_info_text
)
