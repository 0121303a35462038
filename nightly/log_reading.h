// The board's log, opened for reading only, and checked against the state:
// a log that is another file, or shorter than the part split, is split from
// its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "file_system.h"
#include "run.h"

struct OpenLog {
  int handle = -1;
  disk::FileStatus status;
};

// A missing log ends the run with kStatusDone: nothing logged yet.
std::optional<Stop> openLog(const Run& run, OpenLog& log);

// Reads length bytes at position (fewer at the log's end); 0 or the errno value.
int readLog(int handle, std::int64_t position, std::int64_t length, std::string& bytes);

std::optional<Stop> checkIdentity(Run& run, const OpenLog& log);
