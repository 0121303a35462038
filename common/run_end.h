// How a run ends early: the one failure path, and the stop request of a
// hang-up, termination or quit signal. Every layer that can fail calls fatalError
// here; what the end then does (the report, closing the files, the return
// prompt, handing the terminal back) is installed by the program frame when a
// run begins (program_frame.h). With nothing installed, fatalError writes the
// bare report to standard output and exits with the failure code, and a stop
// request ends the process by its signal at once.
//
// The report line: CR LF, the message, " in module ", the eight-character
// module name, " at address ", the address of the call that failed, CR LF.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

#include "call_site.h"

// What a failure concerned, for the line the program frame writes on
// standard error.
struct FailureCause {
  std::string_view subject;  // the file as the program named it, or a directory; empty: none
  int error = 0;             // the platform's error number of the refused call; 0: none
  std::string_view reason;   // said instead of the error number's own words

  FailureCause() = default;
  FailureCause(std::string_view about, int errorNumber = 0, std::string_view instead = {})
      : subject(about), error(errorNumber), reason(instead) {}
};

[[noreturn]] void fatalError(int code, CallSite where, FailureCause cause = {});

// The steps that end a run, installed when it begins.
struct RunEndSteps {
  // Ends the run over a failure; must not return.
  void (*fail)(int code, CallSite where, const FailureCause& cause) = nullptr;
  // Undoes what the run set up, before a stop request ends the process.
  void (*stop)() = nullptr;
};
void installRunEnd(RunEndSteps installed);

// The signals that ask a run to stop: a hang-up, a termination request and
// the quit key (Ctrl-\).
sigset_t stopSignals();

// The handler of those signals: it only notes the request, so that no record
// is left half-written; the run acts on it at its next record operation. From
// then on no write to the screen or standard output waits for long
// (disk::hurryStreams), so that a held terminal or a pipe that nobody reads
// cannot keep the run from that operation.
extern "C" void noteStopRequest(int signal);

// Whether a stop has been requested; if so, stopIfRequested runs the stop
// step and ends the process by that signal, as the signal would have.
bool stopRequested();
void stopIfRequested();

// A safe point of the run: each record operation, and the key wait. The
// terminal's signals noted so far are acted on (terminal_signals.h), then a
// stop request.
void atSafePoint();

// How a run's process ends (std::exit by default). Tests that run a whole
// flow inside their own process replace it, for instance by a throw.
using RunExit = void (*)(int status);
void setRunEnd(RunExit exit);
[[noreturn]] void endRun(int status);

// The module name of the reports: eight characters, padded with blanks.
void setModuleName(std::string_view name);
std::string_view moduleName();

// The report address of a call site: two groups of four capital hex digits, a
// hash of its file's name and line, so the same call gives the same address
// in every run.
std::string reportAddress(CallSite where);

// The whole report line, line ends included.
std::string failureReport(int code, std::string_view name, CallSite where);
