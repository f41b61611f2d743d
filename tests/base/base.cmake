telquin_add_test(base_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BitsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ByteReaderTest.cpp
  LIBS telquin_base)
