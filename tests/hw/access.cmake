telquin_add_test(telquin_hw_access_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolsInterfaceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AccessorsTest.cpp
  LIBS telquin_hw_access telquin_test_support)
telquin_add_test(telquin_hw_native_access_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NativeAccessTest.cpp
  LIBS telquin_hw_access telquin_test_support)
