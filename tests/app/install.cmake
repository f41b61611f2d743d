# cmake --install puts the executables, their manual pages, the desktop entry with its icons and
# the shipped machines in place.
add_test(NAME install_layout
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-install ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
