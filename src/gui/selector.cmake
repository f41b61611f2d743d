# The processor tree selector and its host widget.
add_library(telquin_tree_selector
  ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelector.h
  ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelectorItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelWgt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPUTreeSelWgt.h
)
set_target_properties(telquin_tree_selector PROPERTIES AUTOMOC ON)
target_include_directories(telquin_tree_selector PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_tree_selector PUBLIC telquin_topology Qt6::Widgets)
