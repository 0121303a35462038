// The signals that a terminal and the job control of a shell send a run,
// besides the stop requests (run_end.h): a change of the terminal's size
// (SIGWINCH), a stop from the keyboard (SIGTSTP, Ctrl-Z) and the continue
// after any stop (SIGCONT, as after `fg`). The handlers only note them; the
// run acts on them at its next safe point (run_end.h: atSafePoint), through
// the actions that the program frame installed: hand the terminal back before
// the process stops, take it again once it goes on, show the screen at its
// new size.
#pragma once

#include <signal.h>

#include <csignal>

namespace terminal_signals {

// Set by every handler of these signals and of the stop requests (run_end.h),
// after its own note, so that a safe point with nothing noted costs one load.
// The safe point clears it before it acts on the notes.
extern volatile std::sig_atomic_t anythingNoted;

struct Actions {
  void (*suspend)() = nullptr;  // before the process stops
  void (*resume)() = nullptr;   // once it goes on again
  void (*resized)() = nullptr;  // after the terminal's size changed
};

// Installs the actions and the handlers. A stop from the keyboard that was
// ignored when the run began stays ignored.
void install(Actions installed);

// The signals noted here.
sigset_t handled();

// Whether any has been noted since they were last acted on.
bool noted();

// Acts on what has been noted: a stop first (the process stops in here and
// goes on when continued), then a continue, then a change of size.
void act();

}  // namespace terminal_signals
