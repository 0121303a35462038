// Writes to the standard streams and the terminal: a write that a held
// terminal or a full pipe keeps waiting must still let a run that is asked to
// stop end.
#pragma once

#include <string_view>

namespace streams {

// Opens /dev/null on each of the standard handles 0, 1 and 2 that is closed
// (0 for reading, 1 and 2 for writing), so that no file the run opens later
// takes their place and receives the screen output.
void openClosedStandardHandles();

// Writes all the bytes to a stream (a terminal, a pipe, a file); a stream
// that is gone or refuses takes the rest with it, and the run goes on. A
// stream that takes nothing for the moment is waited for, until hurry().
void writeAll(int handle, std::string_view bytes);

// From now on no write waits for long: a run asked to stop must end though its
// output is held (a terminal stopped with Ctrl-S, a pipe that nobody reads).
// The writes from here on, the rest of one under way included, wait together
// at most half a second for streams that take nothing; what a stream has not
// taken by then is dropped. Safe in a signal handler, where it closes the gap
// between a write's last look at the request and its start: a write that the
// signal interrupts, or that is about to begin, does not block.
void hurry();

}  // namespace streams
