// The frame of a run: its start, its normal end, and its one failure path.
//
// beginProgram sets the run up: the module name of the reports, the console
// attached to the standard output's terminal, and the break key (Ctrl-C)
// ignored until the run ends. endProgram and fatalError end it for good;
// endProgram exits with status 0, fatalError with the failure code.
//
// A hang-up or a termination request (SIGHUP, SIGTERM) is noted when it
// arrives and acted on at the next record operation, so that no record is
// left half-written: the files are closed, the terminal is handed back, and
// the run dies of the signal.
//
// The failure report is one line written straight to standard output, not
// through the console: CR LF, the message, " in module ", the eight-character
// module name, " at address ", the address of the call that failed, CR LF.
//
// Standard error gets one line of its own per report, as Unix tools give
// them ("DIURNIX: 12-13-88: Is a directory (Path/File access error, code
// 75)"), and the few notes a run makes, but only when it is not the same file
// as standard output: a terminal's screen is never disturbed, and output and
// errors sent into one file hold the report once.
#pragma once

#include <string>
#include <string_view>

#include "call_site.h"

inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

void beginProgram(std::string_view moduleName);

[[noreturn]] void endProgram();

// What a failure concerned, for its line on standard error.
struct FailureCause {
  std::string_view subject;  // the file as the program named it, or a directory; empty: none
  int error = 0;             // the platform's error number of the refused call; 0: none
  std::string_view reason;   // said instead of the error number's own words

  FailureCause() = default;
  FailureCause(std::string_view about, int errorNumber = 0, std::string_view instead = {})
      : subject(about), error(errorNumber), reason(instead) {}
};

[[noreturn]] void fatalError(int code, CallSite where, FailureCause cause = {});

// Writes "MODULE: text" as a line on standard error, under the rule above.
void noteOnStandardError(std::string_view text);

// The line on standard error for a failure, line end included.
std::string failureDiagnostic(int code, std::string_view moduleName, const FailureCause& cause);

// Whether a hang-up or termination request has arrived; if so,
// stopIfRequested ends the run there.
bool stopRequested();
void stopIfRequested();

// How a run's process ends (std::exit by default). Tests that run a whole
// flow inside their own process replace it, for instance by a throw.
using RunEnd = void (*)(int status);
void setRunEnd(RunEnd end);

// The report address of a call site: two groups of four capital hex digits, a
// hash of its file's name and line, so the same call gives the same address
// in every run.
std::string reportAddress(CallSite where);

// The whole report line, line ends included.
std::string failureReport(int code, std::string_view moduleName, CallSite where);
