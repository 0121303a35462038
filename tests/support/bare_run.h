// A flow of the library run without the program frame, in a test-only program
// or a test's own process, ended the bare way: a failure writes nothing but
// its report line on standard output (with the module name a run has set,
// blanks when none) and gives its code; a normal end, endProgram's or the
// flow's return, gives 0; a stop request ends the process by its signal.
#pragma once

#include <functional>

namespace testing_support {

// Runs the flow and returns its status as described above.
int runBare(const std::function<void()>& flow);

}  // namespace testing_support
