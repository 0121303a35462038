// How a run ends: every end is thrown up to the program frame, which runs the
// program's body and ends the run in one place (program_frame.h: runProgram).
// Every layer that can fail calls fatalError here; a hang-up, termination or
// quit signal is noted, and acted on at the run's next safe point by a throw
// too. Nothing catches these on the way up but the frame, or a test that runs
// a flow without it.
#pragma once

#include <signal.h>

#include "call_site.h"
#include "failure_report.h"
#include "terminal_signals.h"

// A failure: its code (the message of the report and the run's exit status),
// the place in the program that asked for the failing operation, and what it
// concerned.
struct RunFailure {
  int code = 0;
  CallSite where;
  FailureCause cause;
};

// A stop request acted on: the signal that asked for it.
struct RunStopped {
  int signal = 0;
};

// The normal end of a run (endProgram).
struct RunCompleted {};

[[noreturn]] void fatalError(int code, CallSite where, FailureCause cause = {});

// The signals that ask a run to stop: a hang-up, a termination request and
// the quit key (Ctrl-\).
sigset_t stopSignals();

// The handler of those signals: it only notes the request, so that no record
// is left half-written; the run acts on it at its next record operation. From
// then on no write to the screen or standard output waits for long
// (streams::hurry), so that a held terminal or a pipe that nobody reads
// cannot keep the run from that operation.
extern "C" void noteStopRequest(int signal);

// Whether a stop has been requested; if so, stopIfRequested throws RunStopped.
bool stopRequested();
void stopIfRequested();

// A safe point of the run: each record operation, and the key wait. The
// terminal's signals noted so far are acted on (terminal_signals.h), then a
// stop request. Every transfer passes here, so with nothing noted it is one
// load of the combined flag.
void actOnNotes();
inline void atSafePoint() {
  if (terminal_signals::anythingNoted != 0) actOnNotes();
}

// Ends the process as the signal would have, for whoever waits on it; the
// quit signal leaves a core where the system's limits ask for one.
[[noreturn]] void dieOfSignal(int signal);
