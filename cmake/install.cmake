# What `cmake --install` puts on a machine: the three programs and their
# manual pages, nothing else. Every rule names a component so that the
# package (see package.cmake) takes exactly the same files.
include(GNUInstallDirs)

install(TARGETS DIURNIX HEBDOMAX caller-log-split
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

set(CALLER_LOG_MANUAL_PAGES
  ${CMAKE_SOURCE_DIR}/man/DIURNIX.1
  ${CMAKE_SOURCE_DIR}/man/HEBDOMAX.1
  ${CMAKE_SOURCE_DIR}/man/caller-log-split.1)

install(FILES ${CALLER_LOG_MANUAL_PAGES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)

# gzipped_copy(SOURCE OUTPUT): OUTPUT, a file of the build tree, is SOURCE
# compressed as Debian ships manual pages and long documents; without gzip, a
# plain copy. Each one is made by the target gzipped_files.
find_program(GZIP_PROGRAM gzip)
add_custom_target(gzipped_files ALL)
function(gzipped_copy source output)
  get_filename_component(name ${source} NAME)
  get_filename_component(directory ${output} DIRECTORY)
  if(GZIP_PROGRAM)
    # -n keeps name and time out of the header: the same file, the same bytes.
    set(make ${GZIP_PROGRAM} -9 -n -c ${source} > ${output})
  else()
    set(make ${CMAKE_COMMAND} -E copy ${source} ${output})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND ${make}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzipped_${output}" target)
  add_custom_target(${target} DEPENDS ${output})
  add_dependencies(gzipped_files ${target})
endfunction()

# The Debian package ships the pages gzipped. They get their own component,
# left out of a plain install, so that a plain install keeps the pages as
# written.
foreach(page IN LISTS CALLER_LOG_MANUAL_PAGES)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  if(NOT GZIP_PROGRAM)
    set(compressed ${CMAKE_BINARY_DIR}/man/${name})
  endif()
  gzipped_copy(${page} ${compressed})
  install(FILES ${compressed}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT packaged_manual EXCLUDE_FROM_ALL)
endforeach()
