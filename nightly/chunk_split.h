// One chunk of the split (log_scan.h), from recorded to committed: the sizes
// of the files it may write recorded in the state as its pending split, the
// pieces DIURNIX would refuse set aside, the staging log written and
// DIURNIX run on it, the files forced to the storage, and the state
// committed with the new offset. Whatever ends a run on the way (a failure,
// a stop, a kill, a power cut), the next run finds the chunk either
// committed or pending, and puts a pending one back.
#pragma once

#include <cstdint>
#include <span>

#include "board_log.h"
#include "log_scan.h"
#include "night.h"
#include "report.h"
#include "split_identity.h"

// bytes: the log's bytes from the chunk's start (the offset) on, at least
// to the plan's end.
Outcome splitChunk(Night& night, const BoardLog& log, const ChunkPlan& plan,
                   std::span<const std::uint8_t> bytes, SplitTracker& tracker);
