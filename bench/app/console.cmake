# The console face's whole-process start-up against a bare Qt Widgets application
# (bench/console-startup runs both).
add_executable(telquin_bench_bare_widgets ${CMAKE_CURRENT_LIST_DIR}/BareWidgetsApp.cpp)
target_link_libraries(telquin_bench_bare_widgets PRIVATE Qt6::Widgets)
