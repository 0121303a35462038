// Putting right what an earlier run left unfinished: the day files of a
// pending split back to their recorded sizes, under DAYDIR's own lock, the
// staging log removed and the split forgotten, so that its range is split
// again from the offset.
#pragma once

#include <optional>
#include <string>

#include "run.h"

enum class Mended { kYes, kDirectoryLocked, kFailed };

// problem: the file and what happened, for kFailed.
Mended mendPending(Run& run, std::string* problem);

// mendPending with its line and status.
std::optional<Stop> recover(Run& run);
