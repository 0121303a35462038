// Putting right what an interrupted or failed split left: the files of the
// pending split back to their recorded sizes, under DAYDIR's own lock (the
// one DIURNIX and HEBDOMAX take), the staging log removed and the split
// forgotten in the state, so that its range is split again from the offset.
#pragma once

#include "night.h"
#include "report.h"

// Nothing to do without a pending split. DIURNIX or HEBDOMAX at work in
// DAYDIR (it holds the directory's lock) is a refusal of its own (70),
// having changed nothing.
Outcome putPendingBack(Night& night);
