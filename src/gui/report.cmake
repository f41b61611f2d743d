# The text report: every core's report lines, written to "System_Information.txt".
add_library(telquin_report
  ${CMAKE_CURRENT_LIST_DIR}/TelquinLogger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TelquinLogger.h
)
target_include_directories(telquin_report PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_report PUBLIC telquin_catalogue Qt6::Widgets)
