// The keyboard, for the return prompt of the failure path: whether the run
// talks to a person at a terminal, and the wait for one fresh key.
#pragma once

#include <chrono>

namespace keyboard {

// Whether standard input and standard output are both terminals.
bool bothStandardStreamsAreTerminals();

// After a short pause, throws away the keys typed so far, then waits for one
// key, which is not echoed; the interrupt key counts as a key. A stop request
// (run_end.h), one during the pause included, ends the wait. A stop from the
// keyboard, a continue or a change of the terminal's size is acted on
// (terminal_signals.h), the mode found in force meanwhile, and the wait goes on.
void waitForFreshKey(std::chrono::milliseconds pause);

}  // namespace keyboard
