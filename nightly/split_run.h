// One nightly run: mend what an earlier run left unfinished, then split
// what the board added to its log since, chunk by chunk.
#pragma once

#include "command_line.h"

// Runs the split; returns the exit status, having said why on standard error.
int runSplit(const Options& options);
