#include "run_end.h"

#include <csignal>
#include <cstdlib>
#include <utility>

#include "stream_write.h"
#include "terminal_signals.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

}  // namespace

extern "C" void noteStopRequest(int signal) {
  stopSignal = signal;
  terminal_signals::anythingNoted = 1;
  // A write to a held terminal or a full pipe must not keep the run from it.
  streams::hurry();
}

void fatalError(int code, CallSite where, FailureCause cause) {
  throw RunFailure{code, where, std::move(cause)};
}

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGQUIT);
  return signals;
}

bool stopRequested() {
  return stopSignal != 0;
}

void stopIfRequested() {
  if (stopSignal != 0) throw RunStopped{stopSignal};
}

// The flag is cleared before the notes are read, so that a signal meanwhile
// leaves it set for the next safe point; a stop request stays noted, since
// every safe point after it acts on it too.
void actOnNotes() {
  terminal_signals::anythingNoted = 0;
  terminal_signals::act();
  if (stopSignal != 0) {
    terminal_signals::anythingNoted = 1;
    throw RunStopped{stopSignal};
  }
}

void dieOfSignal(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(128 + signal);
}
