# The driver channel and the driver-backed accessors.
add_library(telquin_hw_access
  ${CMAKE_CURRENT_LIST_DIR}/tools_interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessor_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorPin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPUID_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MSR_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IO_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Memory_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MMIO_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/APIC_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PCI_win.cpp
)
target_include_directories(telquin_hw_access PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_hw_access PUBLIC telquin_platform)
