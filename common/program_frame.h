// The frame of a run: its start, its normal end, and how it ends early.
//
// beginProgram sets the run up: the module name of the reports, closed
// standard handles opened on /dev/null, the console attached to the standard
// output's terminal, the break key (Ctrl-C) ignored until the run ends, and
// the run's early ends installed (run_end.h):
//  - fatalError writes the report, closes every file, shows the return
//    prompt when a person sits at the terminal, hands the console back and
//    exits with the failure code;
//  - a hang-up, termination or quit request, acted on at the next record
//    operation (even where the output is held, see run_end.h), closes the
//    files, lets the directory's lock go, hands the terminal back, and the
//    run dies of the signal;
//  - a stop from the keyboard (Ctrl-Z), acted on there too, hands the
//    terminal back as at the end before the run stops; once continued, the
//    run takes the terminal again and draws the screen anew, as it does after
//    a change of the terminal's size (terminal_signals.h).
// endProgram ends a run normally, with status 0.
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
#include "run_end.h"

inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// The title's second line in both programs.
inline constexpr std::string_view kMakerNotice =
    "Caller Log Tools - free software without warranty, source included";

void beginProgram(std::string_view moduleName);

[[noreturn]] void endProgram();

// Writes "MODULE: text" as a line on standard error, under the rule above.
void noteOnStandardError(std::string_view text);

// Takes the working directory's lock for the rest of the run
// (records::lockWorkingDirectory). Where the directory cannot be locked at
// all, the run goes on unlocked and says so on standard error:
// "DIURNIX: /srv/bbs/days: cannot lock this directory (Permission denied);
// running unlocked".
void takeDirectoryLock(CallSite where = CallSite::current());

// The line on standard error for a failure, line end included.
std::string failureDiagnostic(int code, std::string_view moduleName, const FailureCause& cause);
