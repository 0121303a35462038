// What a run says of what it did and of what waits: the summary line of -v,
// and the words for what waits that --status and --dry-run share.
#pragma once

#include <cstdint>
#include <string>

#include "log_scan.h"
#include "night.h"
#include "settling.h"

struct Summary {
  std::int64_t entries = 0, records = 0, dayFiles = 0, setAside = 0;
  std::string waiting;  // why the log's end waits, if it does
};

Summary summaryOf(const Night& night, const ChunkPlan& last, const Settling& settling);

// "caller-log-split: split 12 entries (40 records) into 2 day files\n", or
// "caller-log-split: nothing new to split\n", and what waits.
std::string summaryLine(const Summary& summary);

// Why the log's end waits, in words ("the last entry, 3 records from byte
// 8192, until 2027-01-01 02:00:00, when it has been still for the settling
// time"); empty when nothing waits.
std::string waitingText(const ChunkPlan& last, std::int64_t logWholeLength,
                        const Settling& settling);

// A time of this machine's clock, in its local time: "2027-01-01 02:00:00".
std::string clockText(std::int64_t seconds);

// "1 entry", "2 entries".
std::string counted(std::int64_t count, const std::string& one, const std::string& more);
