// Before anything is split: LOG and DAYDIR as the run needs them, the run in
// the name of DAYDIR's owner, the lock that keeps a second copy out of
// DAYDIR, and no stranger's CALLER there.
#pragma once

#include "night.h"
#include "report.h"

Outcome checkLayout(const Night& night);

// The run goes on as the user who owns DAYDIR, so that every file it makes
// is that user's: root takes that user's identity here, before any file of
// DAYDIR is touched; any other user is refused. looking: a run that only
// looks (--status, --dry-run) may go on as another user.
Outcome runAsOwner(const Night& night, bool looking);

// The lock file's lock, taken at once, or waited for (wait).
Outcome takeLock(Night& night, bool wait);

// DAYDIR/CALLER, where DIURNIX finds its work, left by someone else: an
// empty one (a DIURNIX started by hand makes it) is taken over.
Outcome checkStaging(const Night& night);
