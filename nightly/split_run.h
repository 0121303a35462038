// One nightly run: mend what an earlier run left unfinished, then split
// what the board added to its log since, chunk by chunk, each one recorded
// in the state before DIURNIX touches a day file and committed after.
#pragma once

#include "command_line.h"

// Exit statuses of caller-log-split; 6 to 76 are DIURNIX's own failure codes.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusOwnFiles = 1;
inline constexpr int kStatusLayout = 2;
inline constexpr int kStatusRunning = 3;
inline constexpr int kStatusLogUnreadable = 4;
inline constexpr int kStatusEntryTooLong = 5;
inline constexpr int kStatusDirectoryLocked = 70;  // DIURNIX's own code for its lock

// Runs the split; returns the exit status, having said why on standard error.
int runSplit(const Options& options);
