# Texts from firmware and CPUID made fit for rows and the report.
add_library(telquin_info_text
  ${CMAKE_CURRENT_LIST_DIR}/PrintableText.cpp
)
target_include_directories(telquin_info_text PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_info_text PUBLIC Qt6::Core)
