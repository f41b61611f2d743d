add_library(telquin_gui
  AppEngine.cpp
  AppEngine.h
  HelpWindow.cpp
  HelpWindow.h
  MainWindowForm.cpp
  MainWindowForm.h
  StretchedPicture.cpp
  StretchedPicture.h
  WindowText.cpp
  WindowText.h
)
set_target_properties(telquin_gui PROPERTIES AUTOMOC ON)
target_include_directories(telquin_gui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_gui PUBLIC telquin_views telquin_system_panel telquin_tree_selector
  telquin_report telquin_resources telquin_info telquin_smbios telquin_platform Qt6::Widgets)
