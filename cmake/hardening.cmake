# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified library calls, the stack protector, and a
# read-only relocation table bound at start (relro, bind-now). The build type
# keeps choosing optimisation and debug information, so dpkg's -O and -g are
# left out; fortification needs an optimising build.
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_PROGRAM)
  message(STATUS "dpkg-buildflags not found: no Debian hardening flags")
  return()
endif()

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

debian_buildflags(preprocessor_flags CPPFLAGS)
debian_buildflags(compiler_flags CXXFLAGS)
debian_buildflags(linker_flags LDFLAGS)
# Fortified glibc marks read() and write() warn_unused_result, which a cast to
# void does not silence in gcc; the project's warnings stay as they were.
add_compile_options(${preprocessor_flags} ${compiler_flags} -Wno-unused-result)
add_link_options(${linker_flags})
list(JOIN preprocessor_flags " " shown)
message(STATUS "Debian hardening flags: ${shown} ...")
