// When the log's last entry is taken: the board may still be writing it.
// It is taken once the log has been still for the settling time: its last
// change that long ago by this machine's clock, or the log found unchanged
// (its length and last change as a run saw them) since a run that long ago.
// The second holds when the log's time is wrong: a clock set back, or a file
// server's clock ahead of this one. A log that ends in a piece of a record
// is being written. --settle=0 takes it at once.
#pragma once

#include <cstdint>
#include <ctime>

#include "file_system.h"
#include "log_state.h"

struct Settling {
  bool settled = false;
  std::int64_t until = 0;     // when it will be, by this machine's clock (seconds)
  bool logTimeAhead = false;  // the log's last change lies ahead of the clock
  SeenLog seen;               // what this run saw, for the next one
};

// log: the log as this run finds it; seen: as the state has it; now: this
// machine's clock.
Settling settlingOf(const disk::FileStatus& log, const SeenLog& seen, long settleMinutes,
                    const std::timespec& now);
