// The files in DAYDIR that one chunk of the split may write: the day files
// its entries go to, and the set-aside file where it keeps the pieces that
// DIURNIX would refuse. Their sizes are recorded before, so that they can be
// put back; once DIURNIX is done they are forced to the storage.
#pragma once

#include <string>
#include <vector>

#include "log_state.h"
#include "report.h"

// The name of the set-aside file in DAYDIR: no day file can bear it.
inline constexpr const char* kSetAsideName = "caller-log-split.set-aside";

// What a step on one file of DAYDIR could not do.
struct FileProblem {
  std::string name;  // in DAYDIR
  int error = 0;     // 0: none
};

// The size of each named file now (kNoFile when there is none), looking at
// the entry itself: a link is not followed.
FileProblem recordSizes(const std::string& directory, const std::vector<std::string>& names,
                        std::vector<DayFileSize>& sizes);

// Each file back to its recorded size, one that was not there removed, and
// all of it forced to the storage with the directory. A link or anything
// else that is no ordinary file is left alone: nothing was written into it.
FileProblem putBack(const std::string& directory, const std::vector<DayFileSize>& sizes);

// Forces each file there is onto the storage (not the directory).
FileProblem syncFiles(const std::string& directory, const std::vector<DayFileSize>& sizes);

// The files of a pending split: its day files, and the set-aside file if it
// sets entries aside.
std::vector<DayFileSize> filesOf(const PendingSplit& pending);
