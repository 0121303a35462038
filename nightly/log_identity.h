// Knowing the log again (split_identity.h): the board's log is the one split
// so far, grown, when its first offset bytes are the bytes split, wherever it
// lies; an ordinary night reads only the window. A log that begins with what
// was split but differs after it, or ends before the offset, was cut back (a
// power cut that took its tail, a restore): the split goes on where it
// differs, nothing split twice. Any other is a new log, split from its start.
#pragma once

#include "board_log.h"
#include "night.h"
#include "report.h"
#include "split_identity.h"

enum class Verdict {
  kFresh,    // nothing split yet
  kSame,     // the same file, grown or not
  kMoved,    // another file that holds what was split: copied, restored, moved
  kCutBack,  // what was split, but only up to a point
  kAnother,  // a new log
};

struct KnownLog {
  Verdict verdict = Verdict::kFresh;
  std::int64_t agreed = 0;  // kCutBack: the bytes that agree with what was split
};

// Decides which the log is, and sets the run's state to go on from there
// (its identity, offset and file); tracker carries the identity on. Tells
// the line a moved, cut back or new log gets, when tell.
Outcome knowTheLog(Night& night, const BoardLog& log, SplitTracker& tracker, KnownLog& known,
                   bool tell);
