// The words of a failure, wherever they go: the report line on the screen or
// standard output, its address, the module name it names, and the line of
// the same failure on standard error, with the few notes a run makes there.
//
// The report line: CR LF, the message, " in module ", the eight-character
// module name, " at address ", the address of the call that failed, CR LF.
//
// Standard error gets one line of its own per report, as Unix tools give
// them ("DIURNIX: 12-13-88: Is a directory (Path/File access error, code
// 75)"), but only when it is not the same file as standard output: a
// terminal's screen is never disturbed, and output and errors sent into one
// file hold the report once. Bytes of a name that could move a terminal's
// cursor or change its state are shown there as \xNN. Where standard error
// is the journal, each line begins with its priority (journal.h): a failure
// is an error, a note a warning or a notice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "call_site.h"
#include "journal.h"

// What a failure concerned, for its line on standard error. It owns its
// texts: the file it names may be closed before the line is written.
struct FailureCause {
  std::string subject;  // the file as the program named it, or a directory; empty: none
  int error = 0;        // the platform's error number of the refused call; 0: none
  std::string reason;   // said instead of the error number's own words

  FailureCause() = default;
  FailureCause(std::string_view about, int errorNumber = 0, std::string_view instead = {})
      : subject(about), error(errorNumber), reason(instead) {}
};

// The module name of the reports: eight characters, padded with blanks;
// blanks until a run sets it.
void setModuleName(std::string_view name);
std::string_view moduleName();
// The module name without the blanks: the program's own name ("DIURNIX").
std::string_view programName();

// The report address of a call site: two groups of four capital hex digits, a
// hash of its file's name and line, so the same call gives the same address
// in every run.
std::string reportAddress(CallSite where);

// A line held in place, cut at its capacity: making one takes nothing from
// the heap, so that a run that has no memory left can still tell so.
class FixedLine {
 public:
  FixedLine& operator<<(std::string_view text);
  FixedLine& operator<<(int number);
  std::string_view text() const { return {bytes_, size_}; }
  operator std::string_view() const { return text(); }

 private:
  char bytes_[256];
  std::size_t size_ = 0;
};

// The whole report line, line ends included.
FixedLine failureReport(int code, std::string_view module, CallSite where);

// The line on standard error for a failure, line end included.
std::string failureDiagnostic(int code, std::string_view module, const FailureCause& cause);

// The text with each byte that could move a terminal's cursor or change its
// state shown as \xNN, as the lines on standard error show names.
std::string printable(std::string_view text);

// Writes that line, under the rule below, as an error. The line of a
// failure that names no file and no reason, such as out of memory ("DIURNIX:
// Out of memory (code 7)"), takes nothing from the heap; where memory is
// short for the words of a cause, the line is that of the failure alone.
void writeFailureOnStandardError(int code, std::string_view module, const FailureCause& cause);

// Writes the line on standard error, under the rule above, with the
// journal's prefix of its priority.
void writeOnStandardError(std::string_view line, journal::Priority priority);

// Writes "MODULE: text" as a line on standard error, as above.
void noteOnStandardError(std::string_view text, journal::Priority priority);
