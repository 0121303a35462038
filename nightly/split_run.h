// One run of caller-log-split, its steps in order: the layout, the run as
// DAYDIR's owner, the lock, the state, an unfinished split put right, the
// log known again, then what the board added split chunk by chunk, and the
// state saved. The same steps, changing nothing, tell what a run would do
// (--dry-run) and how far the log is split (--status); --put-back stops
// after the unfinished split.
#pragma once

#include "command_line.h"

// Runs what the command line asks for; returns the exit status, having said
// why on standard error.
int runRequest(Request request, const Options& options);
