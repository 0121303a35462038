// What another process is doing, read from /proc: its state and the system
// call it waits in. A process that is running (not blocked) shows no call.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended but not yet
// waited for), or 0 when there is no such process.
char processState(pid_t pid);

// Whether the process has ended: gone, or ended but not yet waited for.
bool processEnded(pid_t pid);

// Whether some process of the process group has not ended yet (one that
// ended but was not waited for counts as ended).
bool groupRunning(pid_t group);

// Why the calls that the process is in cannot be seen (/proc/<pid>/syscall
// needs the right to trace it); empty when they can.
std::string whyCallsUnseen(pid_t pid);

// Whether the process waits for a key: in a read of its standard input, or
// in a poll or select for input on some handles (not one without handles,
// which is a pause).
bool waitingForKey(pid_t pid);

// Whether the process is inside a write to its standard output.
bool writingStandardOutput(pid_t pid);

}  // namespace testing_support
