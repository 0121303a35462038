// Whether standard error is the systemd journal, and the prefix that gives
// a line there its priority.
//
// systemd connects a service's standard error to the journal through a
// stream, and names that stream in JOURNAL_STREAM: its device and inode
// numbers, "DEVICE:INODE". Standard error is the journal only while it is
// that very stream: a program whose standard error was sent elsewhere (a
// file, a pipe, a terminal) still inherits the variable. There the journal
// reads a leading "<N>" of a line as the line's priority, syslog's number,
// and keeps the rest as its message; a line without one is "info".
// Anywhere else a line goes out as it stands, without a prefix.
#pragma once

#include <string_view>

namespace journal {

// The priorities of the lines the programs write: a failure, and what is
// told though it is no failure, the more pressing first.
enum class Priority { kError = 3, kWarning = 4, kNotice = 5 };

// Whether standard error is the journal's stream. Decided at the first
// call, from JOURNAL_STREAM and standard error as they are then, and kept
// for the rest of the run.
bool standardErrorIsJournal();

// What goes before a line of this priority on standard error: "<3>", "<4>"
// or "<5>" where standard error is the journal, else nothing.
std::string_view prefix(Priority priority);

}  // namespace journal
