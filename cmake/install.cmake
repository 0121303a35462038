# What `cmake --install` puts on a machine: the three programs and their
# manual pages, nothing else. The Debian package (debian/) takes the same
# files from the same rules.
include(GNUInstallDirs)

install(TARGETS DIURNIX HEBDOMAX caller-log-split
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
    ${CMAKE_SOURCE_DIR}/man/DIURNIX.1
    ${CMAKE_SOURCE_DIR}/man/HEBDOMAX.1
    ${CMAKE_SOURCE_DIR}/man/caller-log-split.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
