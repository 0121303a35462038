# Every test runs under test_launcher (test_launcher.cpp): no program that a
# test started outlives it, whether the test ends, fails, runs past its
# timeout or is interrupted. Included by tests/ and by tests/fuzz/, before
# their tests are declared.
#
# The programs of the test folders get the launcher as their
# CROSSCOMPILING_EMULATOR, which add_test and gtest_discover_tests put before
# every command that names them (the project's minimum CMake version keeps
# that so where nothing is cross-compiled too, policy CMP0158); a test whose
# command is a script names the launcher first, as test_launcher_command
# gives it. launcher.every_test checks that no test is left out.

add_executable(test_launcher ${CMAKE_CURRENT_LIST_DIR}/test_launcher.cpp)
target_link_libraries(test_launcher PRIVATE project_warnings)
# A known path: CROSSCOMPILING_EMULATOR takes no generator expression here.
set_target_properties(test_launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(TEST_LAUNCHER_PROGRAM ${CMAKE_BINARY_DIR}/bin/test_launcher)

# What a test's programs may write into one file: more than any test needs
# (one makes a sparse file past 2 GiB), far less than a disk holds.
set(TEST_FILE_SIZE_LIMIT 4294967296)

# The timeout of every test that sets no other: CTest ends the test then,
# the launcher some seconds before.
set(TEST_TIMEOUT 300)

# test_launcher_command(VARIABLE TIMEOUT): the launcher's command for a test
# that CTest ends after TIMEOUT seconds, to put before the test's command.
function(test_launcher_command variable timeout)
  set(${variable} ${TEST_LAUNCHER_PROGRAM} --timeout ${timeout}
      --file-size-limit ${TEST_FILE_SIZE_LIMIT} PARENT_SCOPE)
endfunction()

test_launcher_command(TEST_LAUNCHER ${TEST_TIMEOUT})
set(CMAKE_CROSSCOMPILING_EMULATOR ${TEST_LAUNCHER})

# launcher_dependencies(): every program of this directory and those below
# it that the launcher starts is built after the launcher, which
# gtest_discover_tests runs to list a program's tests once it is built.
function(launcher_dependencies directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "test_launcher")
      add_dependencies(${target} test_launcher)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    launcher_dependencies(${subdirectory})
  endforeach()
endfunction()

# Every test of the build tree starts with the launcher.
add_test(NAME launcher.every_test
  COMMAND ${TEST_LAUNCHER} sh ${CMAKE_CURRENT_LIST_DIR}/every_test_launched.sh
          ${CMAKE_CTEST_COMMAND} ${CMAKE_BINARY_DIR} ${TEST_LAUNCHER_PROGRAM})
set_tests_properties(launcher.every_test PROPERTIES TIMEOUT ${TEST_TIMEOUT})
