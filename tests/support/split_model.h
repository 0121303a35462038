// What a split leaves, worked out plainly from the log and the day files
// before it, with a name rule of its own for the date keys, so that the
// splitter is judged by something other than its own code. The tests of
// whole runs and the fuzz target compare the real split with it.
//
// The rule covers what an eight-character date key can reach of the name
// rules: a slash or a backslash is refused by the split itself (64); a
// device word with its colon ("LPT1:") or a colon as second character (a
// drive) names no file (68); a byte below 32, one of " + , : ; < = > [ ] |
// or a wildcard (* ?) is refused (64), and so is a key that begins with a
// dot or holds a second one; letters a to z become capitals; an extension
// keeps three characters.
#pragma once

#include <string>
#include <string_view>

#include "scratch.h"

namespace testing_support {

// The day file that a date key (eight characters) names, or the failure
// code that ends the split at that key.
struct DayFileName {
  std::string name;
  int failure = 0;
};
DayFileName dayFileName(std::string_view key);

// What a split leaves: every file of the directory, CALLER included, and the
// exit status. A failure leaves the files as they stood when it came: the
// entries before written, the failing one up to its last record that fit.
struct SplitOutcome {
  Files files;
  int status = 0;
};

// The split of the log in a directory that holds it as CALLER and the day files.
SplitOutcome modelSplit(const std::string& log, Files dayFiles = {});

// The day files that a complete split of the log writes into a directory that
// holds none; throws std::logic_error when the split would fail.
Files splitDayFiles(const std::string& log);

}  // namespace testing_support
