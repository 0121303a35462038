// The day files that one run of DIURNIX may append to, named as DIURNIX
// names them, and how they are put back to their sizes before that run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "log_scan.h"
#include "log_state.h"

// The names in DAYDIR of the day files that the chunk's entries go to, each
// once; an entry whose date key names no file (DIURNIX refuses it) adds none.
// chunkBytes are the chunk's bytes, beginning at chunk.start.
std::vector<std::string> dayFileNames(std::span<const std::uint8_t> chunkBytes, const Chunk& chunk);

struct DayFileProblem {
  int error = 0;     // 0 when all went well
  std::string name;  // the day file that failed
};

// The current size of each named day file (-1 when there is none).
DayFileProblem recordSizes(const std::string& directory, const std::vector<std::string>& names,
                           std::vector<DayFileSize>& sizes);

// Each day file back to its recorded size (one that did not exist removed),
// forced to the storage with the directory. Anything that is no ordinary
// file is left alone: DIURNIX wrote nothing into it.
DayFileProblem putBack(const std::string& directory, const std::vector<DayFileSize>& sizes);

// Forces every day file there is and the directory onto the storage.
DayFileProblem syncDayFiles(const std::string& directory, const std::vector<DayFileSize>& sizes);
