// A hang-up, an interrupt, a quit or a termination signal asks a run to
// stop. While a split is under way (from the moment its range is recorded in
// the state until it is committed or put back) the request is only noted and
// passed on to the DIURNIX that runs, as SIGTERM, so that the run can put
// the day files back before it ends by the signal; at any other moment the
// run ends at once, by the signal, as nothing it leaves needs putting right.
// A signal ignored when the run began (nohup) stays ignored.
#pragma once

void installStopHandlers();

// Marks the time while a split is under way.
void beginSplit();
void endSplit();

// The signal of a request noted while a split was under way; 0: none.
int stopSignal();

// Ends the process by the noted signal, as that signal would have.
[[noreturn]] void dieOfStopSignal();
