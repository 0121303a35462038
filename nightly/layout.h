// Before anything is touched: LOG and DAYDIR as the run needs them, and
// the lock that keeps a second copy out of DAYDIR.
#pragma once

#include <optional>

#include "run.h"

std::optional<Stop> checkLayout(const Run& run);
std::optional<Stop> takeLock(Run& run);
