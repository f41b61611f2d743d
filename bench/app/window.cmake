# The window face's whole-process start-up against a bare Qt Widgets application showing an
# empty main window (bench/window-startup runs both).
add_executable(telquin_bench_bare_main_window ${CMAKE_CURRENT_LIST_DIR}/BareMainWindow.cpp)
target_link_libraries(telquin_bench_bare_main_window PRIVATE Qt6::Widgets)
