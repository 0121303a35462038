#include "terminal_signals.h"

#include <csignal>

namespace terminal_signals {

volatile std::sig_atomic_t anythingNoted = 0;

namespace {

Actions actions;
volatile std::sig_atomic_t stopNoted = 0;
volatile std::sig_atomic_t continueNoted = 0;
volatile std::sig_atomic_t sizeNoted = 0;

extern "C" void note(int signal) {
  if (signal == SIGTSTP) stopNoted = 1;
  if (signal == SIGCONT) continueNoted = 1;
  if (signal == SIGWINCH) sizeNoted = 1;
  anythingNoted = 1;
}

sigset_t signalsOfTheTerminal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGWINCH);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

// Stops the process as the stop signal itself would have, so that the shell
// sees the job stopped by it.
void stopProcess() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &byDefault, &ours);
  // The continue and a size change while stopped are noted as the process
  // goes on, not later, where a wait blocks them: one action covers them.
  const sigset_t all = signalsOfTheTerminal();
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &all, &before);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace

void install(Actions installed) {
  actions = installed;
  // With SA_RESTART, a write to a terminal that holds its output back goes on
  // after a size change; the key wait's pselect wakes all the same.
  struct sigaction noting {};
  noting.sa_handler = note;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  ::sigaction(SIGWINCH, &noting, nullptr);
  ::sigaction(SIGCONT, &noting, nullptr);
  struct sigaction found {};
  ::sigaction(SIGTSTP, nullptr, &found);
  if (found.sa_handler != SIG_IGN) ::sigaction(SIGTSTP, &noting, nullptr);
}

sigset_t handled() {
  return signalsOfTheTerminal();
}

bool noted() {
  return stopNoted != 0 || continueNoted != 0 || sizeNoted != 0;
}

// Each note is cleared before its action, so that a signal during the action
// is noted again and acted on at the next safe point.
void act() {
  if (stopNoted != 0) {
    stopNoted = 0;
    if (actions.suspend) actions.suspend();
    stopProcess();
    continueNoted = 1;  // also where the stop was discarded (an orphaned job)
  }
  if (continueNoted != 0) {
    continueNoted = 0;
    sizeNoted = 0;  // taking the terminal again reads its size
    if (actions.resume) actions.resume();
  }
  if (sizeNoted != 0) {
    sizeNoted = 0;
    if (actions.resized) actions.resized();
  }
}

}  // namespace terminal_signals
