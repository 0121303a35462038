# What the Debian package puts in /usr/share/doc/caller-log-tools: the README
# and the Debian changelog gzipped, the licence as a machine-readable
# copyright file, and the examples of the nightly run (systemd units and a
# crontab) as they are; and lintian's overrides, each with its reason. Only
# the package takes them (component debian_only).
set(CALLER_LOG_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
set(doc_build_dir ${CMAKE_BINARY_DIR}/doc)

# The copyright file: the licence's notice and text from LICENSE, so that the
# two never differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission is hereby granted.*)$")
  message(FATAL_ERROR "LICENSE holds no MIT notice and permission text")
endif()
set(copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
# A field's continuation lines start with a blank; an empty line is " .".
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(CONFIGURE OUTPUT ${doc_build_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${licence_text}
" @ONLY)

gzipped_copy(${CMAKE_SOURCE_DIR}/README.md ${doc_build_dir}/README.md.gz)
gzipped_copy(${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${doc_build_dir}/changelog.Debian.gz)
install(FILES ${doc_build_dir}/copyright ${doc_build_dir}/README.md.gz
              ${doc_build_dir}/changelog.Debian.gz
  DESTINATION ${CALLER_LOG_DOC_DIR} COMPONENT debian_only EXCLUDE_FROM_ALL)

install(FILES
    ${CMAKE_SOURCE_DIR}/examples/caller-log-split.service
    ${CMAKE_SOURCE_DIR}/examples/caller-log-split.timer
    ${CMAKE_SOURCE_DIR}/examples/caller-log-collect.service
    ${CMAKE_SOURCE_DIR}/examples/caller-log-collect.timer
    ${CMAKE_SOURCE_DIR}/examples/crontab
  DESTINATION ${CALLER_LOG_DOC_DIR}/examples COMPONENT debian_only EXCLUDE_FROM_ALL)

install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME}
  COMPONENT debian_only EXCLUDE_FROM_ALL)
