/*
 * Undoes a split that an earlier run left pending in the state, working under the day directory's
 * own lock. The pending record is dropped last, so a failure at an earlier step leaves it in the
 * state file and the next run does the whole repair again.
 */
#include "put_back.h"

#include "day_files.h"
#include "failure.h"
#include "file_system.h"
#include "staging_log.h"

Outcome putPendingBack(Night& night) {
  if (!night.state.pending) return std::nullopt;
  const std::string rest = "the unfinished split is put right by the next run";
  // Taken before any day file is touched, and held by directoryLock until the function returns, on
  // every path.
  disk::LockResult lock = disk::lockDirectory(night.dayDirectory);
  const disk::Handle directoryLock(lock.handle);
  if (lock.error != 0 && failure::fromLockErrno(lock.error) != 0) {
    return Refusal{kStatusDirectoryLocked, night.directoryName,
                   "DIURNIX or HEBDOMAX is at work here (it holds the directory's lock), and an "
                   "unfinished split waits to be put right",
                   "run again once it has ended; nothing was changed"};
  }
  const FileProblem problem = putBack(night.dayDirectory, filesOf(*night.state.pending));
  if (problem.error != 0) {
    const std::string file =
        problem.name.empty() ? night.directoryName : inDayDirectory(night, problem.name);
    return fileRefusal(file, "cannot be put back", problem.error, Use::kWriteOurs,
                       night.directoryName, rest);
  }
  if (int error = StagingLog(night.stagingPath).remove()) {
    return fileRefusal(night.stagingPath, "cannot be removed", error, Use::kWriteOurs,
                       night.directoryName, rest);
  }
  // The change is made on a copy, so that night.state still shows the pending split if the save is
  // refused.
  LogState mended = night.state;
  mended.pending.reset();
  if (auto refused = night.stateFile.save(mended, rest)) return refused;
  night.state = mended;
  return std::nullopt;
}
