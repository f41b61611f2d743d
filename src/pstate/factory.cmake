# The factory templates and the product types they make (interface/, header-only: the hub hands
# these out); the family P-state code adds its libraries beside this one.
add_library(telquin_pstate_factory INTERFACE)
target_include_directories(telquin_pstate_factory INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(telquin_pstate_factory INTERFACE telquin_cpu_features)
