# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified library calls, the stack protector, and a
# read-only relocation table bound at start (relro, bind-now). The build type
# keeps choosing optimisation and debug information, so dpkg's -O and -g are
# left out; fortification needs an optimising build.
#
# The package build turns DEBIAN_HARDENING off: there dh hands CMake
# dpkg-buildflags' own flags in CXXFLAGS and LDFLAGS, as the builder's
# DEB_BUILD_OPTIONS make them, and none is given a second time here.
function(debian_buildflags variable kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
  endif()
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

set(hardening_added OFF)
if(DEBIAN_HARDENING)
  find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
  if(DPKG_BUILDFLAGS_PROGRAM)
    debian_buildflags(preprocessor_flags CPPFLAGS)
    debian_buildflags(compiler_flags CXXFLAGS)
    debian_buildflags(linker_flags LDFLAGS)
    add_compile_options(${preprocessor_flags} ${compiler_flags})
    add_link_options(${linker_flags})
    set(hardening_added ON)
    list(JOIN preprocessor_flags " " shown)
    message(STATUS "Debian hardening flags: ${shown} ...")
  else()
    message(STATUS "dpkg-buildflags not found: no Debian hardening flags")
  endif()
endif()

# Fortified glibc marks read() and write() warn_unused_result, which a cast to
# void does not silence in gcc: a build hardened by the flags added above or
# by those given in CXXFLAGS leaves that one warning out, and the project's
# warnings stay as they were.
if(hardening_added OR CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options(-Wno-unused-result)
endif()
