// The keyboard, for the return prompt of the failure path: whether the run
// talks to a person at a terminal, and the wait for one fresh key.
#pragma once

#include <chrono>

namespace keyboard {

// Whether standard input and standard output are both terminals.
bool bothStandardStreamsAreTerminals();

// After a short pause, throws away the keys typed so far, then waits for one
// key, which is not echoed; the interrupt key counts as a key. A stop request
// (run_end.h), one during the pause included, ends the wait.
void waitForFreshKey(std::chrono::milliseconds pause);

}  // namespace keyboard
