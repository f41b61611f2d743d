telquin_add_test(telquin_native_platform_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NativePlatformTest.cpp
  LIBS telquin_platform)
target_compile_definitions(telquin_native_platform_test PRIVATE
  TELQUIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TELQUIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TELQUIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
