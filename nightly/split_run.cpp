/*
 * Carries out a request from the command line and turns its outcome into an exit status. Each step
 * returns a refusal or nothing, and the first refusal ends the sequence; runRequest alone reports
 * it. The steps share their results through the Night, above all its state, which is loaded under
 * the run's lock, repaired if a split is pending, carried through the chunks and saved at the end.
 */
#include "split_run.h"

#include <string>

#include "board_log.h"
#include "caller_log.h"
#include "child_program.h"
#include "chunk_split.h"
#include "layout.h"
#include "log_identity.h"
#include "log_walk.h"
#include "look.h"
#include "night.h"
#include "put_back.h"
#include "settling.h"
#include "stop_request.h"
#include "stream_write.h"
#include "summary.h"

namespace {

Refusal entryTooLong(const Night& night, std::int64_t offset) {
  return Refusal{kStatusEntryTooLong, night.options.log,
                 "the entry at byte " + std::to_string(offset) + " holds more than " +
                     std::to_string(caller_log::kMaxRunRecords) +
                     " records, more than DIURNIX can split",
                 "the log is split up to it; cut that entry down by hand"};
}

void tellLogTimeAhead(const Night& night, const BoardLog& log, const Settling& settling) {
  tell(Priority::kWarning, night.options.log,
       "its last change (" + clockText(log.status().modified.tv_sec) +
           ") lies ahead of this machine's clock (a clock set back, or a file server's clock "
           "ahead)",
       "its last entry is taken once the log has been found unchanged for the settling time (" +
           clockText(settling.until) + "); set the clocks right");
}

// The order matters: the state is read only once the lock is held, so that another run cannot
// change it in between, and an unfinished split is put back before the log is opened, so that new
// chunks are not added to half-written day files.
Outcome splitWhatIsNew(Night& night, Summary& summary) {
  if (auto refused = checkLayout(night)) return refused;
  if (auto refused = runAsOwner(night, false)) return refused;
  if (auto refused = takeLock(night, false)) return refused;
  if (auto refused = night.stateFile.load(night.state)) return refused;
  if (auto refused = putPendingBack(night)) return refused;
  if (auto refused = checkStaging(night)) return refused;

  BoardLog log;
  if (auto refused = BoardLog::open(night.options.log, log)) return refused;
  SplitTracker tracker;
  KnownLog known;
  if (auto refused = knowTheLog(night, log, tracker, known, true)) return refused;
  // Has to come before state.seen is replaced below, as it compares the log with what an earlier
  // run saw.
  const Settling settling =
      settlingOf(log.status(), night.state.seen, night.options.settleMinutes, child::wallClock());

  // What this run saw goes with the first state written, so that the last
  // chunk's commit is the run's last write.
  night.state.seen = settling.seen;
  WalkEnd end;
  // Called by the walk for a chunk it has planned. The tracker is captured by reference, so the
  // chunks of one run work on the same identity.
  auto take = [&](const ChunkPlan& plan, std::span<const std::uint8_t> bytes) {
    return splitChunk(night, log, plan, bytes, tracker);
  };
  if (auto refused = walkLog(log, tracker.offset(), settling.settled, take, end)) return refused;
  // Filled in before the save and the checks that follow, but printed only if none of them
  // refuses.
  summary = summaryOf(night, end.last, settling);
  if (auto refused = night.stateFile.save(
          night.state, "nothing is lost: the next run goes on from the last state written")) {
    return refused;
  }
  // A negative value means that no such entry was met. The check waits until after the save, so
  // that what was split ahead of the entry is recorded even though the run ends with a refusal.
  if (end.last.oversizedEntry >= 0) return entryTooLong(night, end.last.oversizedEntry);
  // A log time ahead of the clock is worth a warning only when it is what the last entry waits on;
  // with nothing settling, the run stays silent about it.
  if (settling.logTimeAhead && end.last.waiting == Waiting::kSettling) {
    tellLogTimeAhead(night, log, settling);
  }
  return std::nullopt;
}

Outcome putBackOnly(Night& night) {
  if (auto refused = checkLayout(night)) return refused;
  if (auto refused = runAsOwner(night, false)) return refused;
  // A split at work is waited for: it ends with the day files whole.
  if (auto refused = takeLock(night, true)) return refused;
  if (auto refused = night.stateFile.load(night.state)) return refused;
  return putPendingBack(night);
}

}  // namespace

int runRequest(Request request, const Options& options) {
  installStopHandlers();
  Night night(options);
  // Tested first, so a dry run of --put-back also ends in the look and never reaches the repair.
  if (request == Request::kStatus || options.dryRun) return lookAtTheLog(night, request);
  if (request == Request::kPutBack) {
    Outcome refused = putBackOnly(night);
    if (refused) report(*refused);
    return refused ? refused->status : kStatusDone;
  }
  Summary summary;
  if (Outcome refused = splitWhatIsNew(night, summary)) {
    report(*refused);
    return refused->status;
  }
  if (options.verbose) streams::writeAll(1, summaryLine(summary));
  // Pieces set aside give a status of their own though no step refused, so a caller that reads
  // only the exit status still learns of them.
  return night.piecesSetAside > 0 ? kStatusSetAside : kStatusDone;
}
