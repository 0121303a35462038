/*
 * Takes a run through its steps in a fixed order: layout, lock, saved state, mending, then the log
 * itself. Each step either lets the run go on or hands back a Stop whose status becomes the exit
 * status. All steps share one Run, which runSplit fills with the paths before the first of them
 * and whose lock it releases after the last, however the run ended.
 */
#include "split_run.h"

#include <optional>
#include <string>

#include "chunk_split.h"
#include "diurnix.h"
#include "file_system.h"
#include "layout.h"
#include "log_reading.h"
#include "recovery.h"
#include "report.h"
#include "run.h"
#include "stream_write.h"

namespace {

// "1 entry", "2 entries".
std::string counted(std::int64_t count, const std::string& one, const std::string& more) {
  // Zero takes the plural: "0 entries".
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

void sayWhatWasSplit(const Run& run) {
  if (!run.options.verbose) return;
  const auto dayFiles = static_cast<std::int64_t>(run.dayFilesTouched.size());
  std::string line = run.entries == 0
                         ? "caller-log-split: nothing new to split\n"
                         : "caller-log-split: split " + counted(run.entries, "entry", "entries") +
                               " (" + counted(run.records, "record", "records") + ") into " +
                               counted(dayFiles, "day file", "day files") + "\n";
  streams::writeAll(1, line);
}

int runSteps(Run& run) {
  if (auto stop = checkLayout(run)) return stop->status;
  if (auto stop = takeLock(run)) return stop->status;
  StateRead read = readState(run.statePath);
  if (read.error != 0 || read.badLine != 0) {
    reportFailure(run.statePath,
                  read.error != 0 ? "cannot be read: " + reason(read.error)
                                  : "line " + std::to_string(read.badLine) +
                                        " is not one caller-log-split writes",
                  "mend it by hand; without it the whole log would be split once more");
    return kStatusOwnFiles;
  }
  run.state = read.state;
  // Without a file savedState stays empty, which no formatted state equals, so the first saveState
  // writes one.
  if (read.present) run.savedState = formatState(read.state);
  // Comes before the log is opened, because it may replace run.state, on which the identity check
  // and the split then work.
  if (auto stop = recover(run)) return stop->status;
  if (auto stop = checkStaging(run)) return stop->status;

  OpenLog log;
  if (auto stop = openLog(run, log)) {
    if (stop->status == kStatusDone) sayWhatWasSplit(run);
    return stop->status;
  }
  std::optional<Stop> stop = checkIdentity(run, log);
  if (!stop) stop = splitLog(run, log);
  // Reached whether or not a step stopped the run, so the log is closed once on both ways.
  disk::closeHandle(log.handle);
  if (stop) return stop->status;
  // Set only when the whole split went through; a stopped run does not get this far.
  run.state.seen = run.logLength;
  if (auto saved = saveState(run)) return saved->status;
  sayWhatWasSplit(run);
  return kStatusDone;
}

}  // namespace

int runSplit(const Options& options) {
  Run run;
  run.options = options;
  run.dayDirectory = options.dayDirectory;
  run.statePath = run.dayDirectory + "/.caller-log-split.state";
  run.lockPath = run.dayDirectory + "/.caller-log-split.lock";
  run.stagingPath = run.dayDirectory + "/" + kStagingName;
  run.diurnix = findDiurnix();
  const int status = runSteps(run);
  if (run.lock >= 0) disk::closeHandle(run.lock);
  return status;
}
