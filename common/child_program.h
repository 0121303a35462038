// Running another program to its end, for a plain command-line tool: the one
// place that starts processes, and the wall clock it judges files by.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace child {

struct ProgramEnd {
  int startError = 0;   // the errno value when the program could not be started
  int exitStatus = -1;  // its exit status, or -1 when a signal ended it
  int signal = 0;
};

// Runs the program (a path when it holds a slash, else a name looked up in
// PATH) without arguments in directory, its standard input and output on
// /dev/null and its standard error ours, and waits for its end. It is
// started without a copy of this process (posix_spawn), whatever this
// process's size. Our handles that an exec does not close stay open in it, so
// that a lock held through one lasts as long as the program runs, even past
// our own end.
ProgramEnd runInDirectory(const std::string& program, const std::string& directory);

// Sends the signal to the program that runInDirectory waits for, if any.
// Safe in a signal handler.
void signalRunningProgram(int signal);

// Whether path names a file we may run.
bool runnable(const std::string& path);

// The directory of this program's own file, or empty when unknown.
std::string ownDirectory();

// The name of a signal ("SIGKILL"), or its number.
std::string signalName(int signal);

// Now, since the epoch.
std::timespec wallClock();

}  // namespace child
