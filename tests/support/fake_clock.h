// A clock set for a child process: the faketime library preloaded into the
// program itself, with FAKETIME naming the moment its clock starts from.
// (The faketime wrapper command is never used: it names shared memory after
// its own process number and gives up when a killed one left it behind.)
// A 32-bit build with 64-bit time preloads the tests' time64_clock library
// before it, which answers the 64-bit time calls there.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The command that runs command with its clock starting at clock
// ("YYYY-MM-DD hh:mm:ss", local time) and running on from there; a clock
// "+N" is the real one moved N seconds on.
std::vector<std::string> atClock(const std::string& clock, std::vector<std::string> command);

// The same as one shell command line, for a terminal pane.
std::string atClockShell(const std::string& clock, const std::vector<std::string>& command);

}  // namespace testing_support
