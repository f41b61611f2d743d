# The information tree every view and the system panel show rows in.
add_library(telquin_info_tree
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorInfoWgt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorInfoWgt.h
)
set_target_properties(telquin_info_tree PROPERTIES AUTOMOC ON)
target_include_directories(telquin_info_tree PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_info_tree PUBLIC Qt6::Widgets)

# The processor information views: a tree per node and the consolidated tree, in the linear,
# tab and consolidated arrangements, filled from the information catalogue.
add_library(telquin_views
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorGridWgt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessorGridWgt.h
)
set_target_properties(telquin_views PROPERTIES AUTOMOC ON)
target_include_directories(telquin_views PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_views PUBLIC telquin_info_tree telquin_catalogue Qt6::Widgets)
