// What a test sees of a running process from outside: its state, the
// call that it is in (/proc/<pid>/syscall, which needs the right to trace
// it), and a wait for a condition with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended but not yet
// waited for), or 0 when there is no such process.
char processState(pid_t pid);

// Why the calls that the process is in cannot be seen; empty when they can.
std::string whyCallsUnseen(pid_t pid);

// Whether the process waits for a key: in a read of its standard input, or
// in a poll or select for input on some handles (not one without handles,
// which is a pause).
bool waitingForKey(pid_t pid);

// Whether the process is inside a write to its standard output.
bool writingStandardOutput(pid_t pid);

// Polls the condition until it holds; false when the time runs out first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace testing_support
