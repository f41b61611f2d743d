# _PSS and XPSS readers: the processors' performance states from the firmware's AML.
add_library(telquin_aml
  ${CMAKE_CURRENT_LIST_DIR}/AmlCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmlPackages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PSS_generic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XPSS_generic.cpp
)
target_include_directories(telquin_aml PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_aml PUBLIC telquin_acpi)
