# telquin_add_registering_library(<name> SOURCES <files>... LIBS <libraries>...)
#
# A library of objects that register themselves while static objects are made (factories
# keyed by family or by PCI identity) and that nothing refers to by name. Linked as a plain
# static library they would be lost: the linker takes from an archive only the members that
# something needs. <name> is an interface target that links the archive <name>_archive whole
# into whatever links <name>, executables and tests alike, so every registration is there.
# Link <name>, never <name>_archive.
function(telquin_add_registering_library name)
  cmake_parse_arguments(R "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_archive STATIC ${R_SOURCES})
  target_include_directories(${name}_archive PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_archive PUBLIC ${R_LIBS})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
endfunction()
