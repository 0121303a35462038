# The Debian package: `cmake --build <build> --target package`, or
# `cpack --config <build>/CPackConfig.cmake`. It installs under /usr the same
# programs and manual pages as `cmake --install` (see install.cmake), the
# programs stripped and the pages gzipped, and the documents that Debian
# wants of every package (see debian_files.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME caller-log-tools)
set(CPACK_PACKAGE_VENDOR "Caller Log Tools project")
# The summary is the first line of the package's description, the rest
# follows it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "split a bulletin board's caller log into day files, gather a week")
set(CPACK_PACKAGE_DESCRIPTION
  "DIURNIX reads the caller log CALLER of a PCBoard bulletin board in the
current directory and appends every caller entry to a day file named by the
entry's date. HEBDOMAX gathers the day files of the seven days before today
into HEBDOMAX.DAT, oldest first, and deletes the empty ones among them.
caller-log-split, run every night, splits what the board has added to its
log since the last night through DIURNIX, every entry exactly once, without
moving or changing the board's log, and finishes a run that was interrupted.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# One package made of the listed components: the gzipped manual pages stand
# in for the plain ones.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs packaged_manual debian_only)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision is that of the changelog's newest entry, whose upstream
# version must be the project's.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog newest_entry LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/debian/changelog)
if(NOT newest_entry MATCHES "^${CPACK_PACKAGE_NAME} \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with no entry of ${CPACK_PACKAGE_NAME}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog's newest entry is of version ${CMAKE_MATCH_1}, "
                      "the project's is ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
# The address the project's commits carry; cmake/debian/changelog names the
# same.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "Caller Log Tools maintainers <maintainers@users.noreply.c-seed-cc4d67c1.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries that the programs really link; without
# it the dependencies are those that it finds for a build on Debian 12.
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5), libtinfo6 (>= 6)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
include(CPack)
