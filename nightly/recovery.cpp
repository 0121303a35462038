/*
 * Undoes a split that was begun and not finished, so that its range can be split afresh.
 * mendPending does the work and describes a failure in problem; recover turns its result into a
 * line on standard error and an exit status. The pending mark is cleared last, after the day files
 * and the staging log are dealt with, so a run broken off in between finds it again and repeats
 * the same steps.
 */
#include "recovery.h"

#include "day_files.h"
#include "failure.h"
#include "file_system.h"
#include "report.h"

// Puts the day files of a pending split back, under DAYDIR's own lock, and
// forgets the split: its range is split again from the offset.
Mended mendPending(Run& run, std::string* problem) {
  if (!run.state.pending) return Mended::kYes;
  disk::LockResult lock = disk::lockDirectory(run.dayDirectory);
  if (lock.error != 0 && failure::fromLockErrno(lock.error) != 0) return Mended::kDirectoryLocked;
  DayFileProblem put = putBack(run.dayDirectory, run.state.pending->dayFiles);
  // The handle can be negative here: a lock error that fromLockErrno maps to 0 does not stop the
  // mending.
  if (lock.handle >= 0) disk::closeHandle(lock.handle);
  if (put.error != 0) {
    *problem =
        run.options.dayDirectory + "/" + put.name + ": cannot be put back: " + reason(put.error);
    return Mended::kFailed;
  }
  if (int error = removeStaging(run)) {
    *problem = run.stagingPath + ": cannot be removed: " + reason(error);
    return Mended::kFailed;
  }
  // Works on a copy, so that run.state keeps its pending split when the write fails.
  LogState mended = run.state;
  mended.pending.reset();
  if (int stateError = writeState(run.dayDirectory, run.statePath, mended)) {
    *problem = run.statePath + ": cannot be written: " + reason(stateError);
    return Mended::kFailed;
  }
  run.state = mended;
  run.savedState = formatState(mended);
  return Mended::kYes;
}

std::optional<Stop> recover(Run& run) {
  std::string problem;
  switch (mendPending(run, &problem)) {
    case Mended::kYes:
      return std::nullopt;
    case Mended::kDirectoryLocked:
      reportFailure(run.options.dayDirectory,
                    "DIURNIX or HEBDOMAX is at work here (it holds the directory's lock), and an "
                    "unfinished split waits to be put right",
                    "run again once it has ended; nothing was changed");
      return Stop{kStatusDirectoryLocked};
    case Mended::kFailed:
      break;
  }
  // Cuts at the first ": ", which mendPending puts after the file's name: "F: cannot be removed:
  // R" gives "F" and "cannot be removed: R".
  const std::size_t colon = problem.find(": ");
  reportFailure(problem.substr(0, colon), problem.substr(colon + 2),
                "mend that and run again; the unfinished split is put right then");
  return Stop{kStatusOwnFiles};
}
