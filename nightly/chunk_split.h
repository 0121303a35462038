// The split of the log from the offset on: chunk by chunk, each recorded in
// the state with the sizes of the day files it may touch before DIURNIX
// runs on it, the day files forced to the storage and the state committed
// after.
#pragma once

#include <optional>

#include "log_reading.h"
#include "run.h"

std::optional<Stop> splitLog(Run& run, const OpenLog& log);
