// DIURNIX, the day splitter: reads the caller log CALLER from its first record
// to its last and appends every caller entry to the day file of its date,
// echoing what it copies in the scroll window below the title box.
//
// The caller log and the day files are record files of 64-byte records: 62
// characters of text, then a 2-byte terminator. An entry is a separator (a
// record whose text begins "*****"), its date record (the next record, whose
// first eight characters are the date key, "12-13-88"), and the records after
// it up to the next separator. Records before the first separator belong to
// no entry. A day file is named by its date key, lies in the current
// directory, and holds whole entries in the order the runs met them, each
// record ending in CR LF whatever the log's terminator held. The log is only
// read; day files only grow.
#pragma once

#include <span>

#include "caller_log.h"

inline constexpr int kTextWidth = static_cast<int>(caller_log::kTextBytes);
inline constexpr int kTerminatorWidth = static_cast<int>(caller_log::kTerminatorBytes);

// The whole run; never returns.
[[noreturn]] void runSplitter(std::span<char* const> arguments);

// The title box with the program's title lines.
void showTitle();

// The split loop over the log; ends in showClosing.
[[noreturn]] void splitLog();

// The closing screen, then the end of the run.
[[noreturn]] void showClosing();
