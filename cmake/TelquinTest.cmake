# telquin_add_test(name [SHIPPED_MACHINES] SOURCES ... LIBS ...): one GoogleTest executable
# registered with CTest. SHIPPED_MACHINES: the test loads the shipped machines, from the build
# (TELQUIN_BUILD_MACHINES_DIR, built before it) and from the sources (TELQUIN_SOURCE_MACHINES_DIR).
function(telquin_add_test name)
  cmake_parse_arguments(T "SHIPPED_MACHINES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(T_SHIPPED_MACHINES)
    add_dependencies(${name} telquin_machines)
    target_compile_definitions(${name} PRIVATE
      TELQUIN_BUILD_MACHINES_DIR="${CMAKE_BINARY_DIR}/machines"
      TELQUIN_SOURCE_MACHINES_DIR="${PROJECT_SOURCE_DIR}/machines")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
