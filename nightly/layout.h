// Before anything is split: LOG and DAYDIR as the run needs them, the lock
// that keeps a second copy out of DAYDIR, and no stranger's CALLER there.
#pragma once

#include <optional>

#include "run.h"

std::optional<Stop> checkLayout(const Run& run);
std::optional<Stop> takeLock(Run& run);

// DAYDIR/CALLER, where DIURNIX finds its work, left by someone else: an
// empty one (a DIURNIX started by hand makes it) is taken over.
std::optional<Stop> checkStaging(const Run& run);
