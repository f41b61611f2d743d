# The rows the window shows about the processors and each processor's report lines: which rows
# exist, in which order, and each core's value, without widgets.
add_library(telquin_catalogue
  ${CMAKE_CURRENT_LIST_DIR}/InformationCatalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeedRows.cpp
)
target_include_directories(telquin_catalogue PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_catalogue PUBLIC telquin_info telquin_info_text Qt6::Core)
