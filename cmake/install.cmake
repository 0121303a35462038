# What `cmake --install` puts on a machine: the two programs and their manual
# pages, nothing else. Every rule names a component so that the package (see
# package.cmake) takes exactly the same files.
include(GNUInstallDirs)

install(TARGETS DIURNIX HEBDOMAX
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

set(CALLER_LOG_MANUAL_PAGES
  ${CMAKE_SOURCE_DIR}/man/DIURNIX.1
  ${CMAKE_SOURCE_DIR}/man/HEBDOMAX.1)

install(FILES ${CALLER_LOG_MANUAL_PAGES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)

# The Debian package ships the pages gzipped, as Debian does. They get their
# own component, left out of a plain install, so that a plain install keeps
# the pages as written.
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(compressed_pages "")
  foreach(page IN LISTS CALLER_LOG_MANUAL_PAGES)
    get_filename_component(name ${page} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
    # -n keeps name and time out of the header: the same page, the same bytes.
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${compressed}
      DEPENDS ${page}
      COMMENT "Compressing ${name}"
      VERBATIM)
    list(APPEND compressed_pages ${compressed})
  endforeach()
  add_custom_target(compressed_manual_pages ALL DEPENDS ${compressed_pages})
  install(FILES ${compressed_pages}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT packaged_manual EXCLUDE_FROM_ALL)
else()
  install(FILES ${CALLER_LOG_MANUAL_PAGES}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT packaged_manual EXCLUDE_FROM_ALL)
endif()
