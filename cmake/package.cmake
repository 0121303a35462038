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
into HEBDOMAX.DAT, oldest first, and deletes the empty ones among them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# One package made of the listed components: the gzipped manual pages stand
# in for the plain ones.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs packaged_manual debian_only)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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
