telquin_add_test(log_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LogLevelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoggerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileAppenderTest.cpp
  LIBS telquin_log)

# Its own process: static objects of this executable use the root registry before and after main.
telquin_add_test(log_static_init_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RootAppendersStaticTest.cpp
  LIBS telquin_log)
