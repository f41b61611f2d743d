add_library(telquin_gui
  AppEngine.cpp
  AppEngine.h
)
set_target_properties(telquin_gui PROPERTIES AUTOMOC ON)
target_include_directories(telquin_gui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_gui PUBLIC Qt6::Widgets)
