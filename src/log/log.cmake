add_library(telquin_log
  ${CMAKE_CURRENT_LIST_DIR}/LogLevel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Appender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileAppender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppenderMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RootAppenders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Logger.cpp
)
target_include_directories(telquin_log PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_log PUBLIC Threads::Threads)
