// The log from the offset to its end, a chunk at a time (log_scan.h), read
// into one buffer of a chunk's size: what a run splits, and what a look
// (--dry-run, --status) counts, walk it alike.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "board_log.h"
#include "log_scan.h"
#include "report.h"

struct WalkEnd {
  ChunkPlan last;  // the plan that took nothing more: why the rest waits, or an entry too long
};

// Calls take for each chunk that can be split now, with the log's bytes from
// the chunk's start; take says where the next chunk begins (the plan's end)
// or stops the walk with a refusal.
Outcome walkLog(const BoardLog& log, std::int64_t offset, bool settled,
                const std::function<Outcome(const ChunkPlan&, std::span<const std::uint8_t>)>& take,
                WalkEnd& end);
