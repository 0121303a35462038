#include "stop_request.h"

#include <signal.h>
#include <unistd.h>

#include "child_program.h"
#include "stream_write.h"

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

volatile sig_atomic_t underWay = 0;
volatile sig_atomic_t requested = 0;

[[noreturn]] void dieOf(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signal);  // a signal whose standard action is not to end the process
}

extern "C" void noteStop(int signal) {
  if (underWay == 0) dieOf(signal);
  if (requested == 0) requested = signal;
  // DIURNIX sets its break key aside: a termination request stops it at its
  // next record, whatever signal reached us.
  child::signalRunningProgram(SIGTERM);
  streams::hurry();
}

}  // namespace

void installStopHandlers() {
  struct sigaction note {};
  note.sa_handler = noteStop;
  sigemptyset(&note.sa_mask);
  for (int signal : kStopSignals) sigaddset(&note.sa_mask, signal);
  // Without SA_RESTART: a wait for a lock ends too.
  for (int signal : kStopSignals) {
    struct sigaction found {};
    ::sigaction(signal, nullptr, &found);
    if (found.sa_handler != SIG_IGN) ::sigaction(signal, &note, nullptr);
  }
}

void beginSplit() {
  underWay = 1;
}

void endSplit() {
  underWay = 0;
  if (requested != 0) dieOf(requested);
}

int stopSignal() {
  return requested;
}

void dieOfStopSignal() {
  dieOf(requested != 0 ? requested : SIGTERM);
}
