// The frame of a run: runProgram sets the run up, runs the program's body, and
// ends the run however the body ends (run_end.h), in one place.
//
// The set-up: the module name of the reports, closed standard handles opened
// on /dev/null, the console attached to the standard output's terminal, the
// break key (Ctrl-C) ignored until the run ends, the stop requests noted, and
// a stop from the keyboard (Ctrl-Z) and a change of the terminal's size acted
// on at the run's safe points: the terminal handed back as at the end before
// the run stops, and once continued taken again and the screen drawn anew
// (terminal_signals.h).
//
// The ends:
//  - the body returns, or endProgram: every file closed, the console handed
//    back, the break key and the lock let go; status 0;
//  - fatalError: the report (failure_report.h), every file closed, each close
//    refused reported too, the return prompt when a person sits at the
//    terminal, the console handed back, the break key and the lock let go;
//    the failure code is the status;
//  - an allocation that fails, from the set-up on: as fatalError with "Out
//    of memory" (7); that end takes nothing from the heap;
//  - a hang-up, termination or quit request, acted on at the next record
//    operation (even where the output is held, see run_end.h) or during the
//    return prompt: the files closed, the directory's lock let go, the
//    terminal handed back, and the run dies of the signal.
#pragma once

#include <functional>
#include <string_view>

#include "call_site.h"
#include "failure_report.h"
#include "run_end.h"

inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// The title's second line in both programs.
inline constexpr std::string_view kMakerNotice =
    "Caller Log Tools - free software without warranty, source included";

// Runs the program's body as described above; returns the exit status, or
// does not return when a stop request ends the run.
int runProgram(std::string_view moduleName, const std::function<void()>& body);

// Ends a run normally: throws RunCompleted up to runProgram.
[[noreturn]] void endProgram();

// Takes the working directory's lock for the rest of the run
// (records::lockWorkingDirectory). Where the directory cannot be locked at
// all, the run goes on unlocked and says so on standard error:
// "DIURNIX: /srv/bbs/days: cannot lock this directory (Permission denied);
// running unlocked".
void takeDirectoryLock(CallSite where = CallSite::current());

// Says once on standard error, before the run touches a file, that root runs
// it in a directory that another user (the board's) owns: the files the run
// makes belong to root, and that user cannot write them afterwards.
// "DIURNIX: /srv/bbs/days: run as root in a directory that bbs owns; the
// files it makes belong to root; run it as bbs: runuser -u bbs -- DIURNIX"
// (the user's number where the user database has no name for it).
void noteRootInAnotherUsersDirectory();
