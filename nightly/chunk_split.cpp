/*
 * Moves the log's unsplit tail into the day files, one chunk at a time. splitLog reads the whole
 * records past the state's offset, lets findRange divide them and hands each chunk to splitChunk.
 * That one saves the day files' sizes as pending, writes the staging log, runs DIURNIX on it, and
 * moves the offset only when the day files are synced and the staging log is gone. A run that
 * breaks off in between therefore leaves the sizes needed to undo the chunk. A Stop from any step
 * ends the split; chunks finished before it stay done.
 */
#include "chunk_split.h"

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "child_program.h"
#include "day_files.h"
#include "failure.h"
#include "file_system.h"
#include "log_scan.h"
#include "recovery.h"
#include "report.h"

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

// Whether at least the seconds have passed since the moment, by the wall
// clock; in seconds and nanoseconds apart, which no date overflows.
bool stillForAtLeast(const std::timespec& since, std::int64_t seconds) {
  // With since at 100 s and 900 ns and 60 seconds asked, a now of 160 s and 500 ns is too early,
  // and 160 s and 900 ns is enough. A moment ahead of the clock gives a negative difference, so it
  // counts as not still.
  const std::timespec now = child::wallClock();
  const std::int64_t passed = static_cast<std::int64_t>(now.tv_sec) - since.tv_sec;
  return passed > seconds || (passed == seconds && now.tv_nsec >= since.tv_nsec);
}

std::optional<Stop> writeStaging(const Run& run, std::span<const std::uint8_t> bytes) {
  // A file that is not there is no failure. From here on error holds the first failure, and each
  // later step runs only while it is 0.
  int error = disk::removeFile(run.stagingPath);
  if (failure::isMissing(error)) error = 0;
  disk::OpenResult opened{-1, error};
  if (error == 0) opened = disk::createEmptied(run.stagingPath);
  error = opened.error;
  if (error == 0) error = disk::writeAt(opened.handle, bytes, 0).error;
  if (error == 0) error = disk::syncHandle(opened.handle);
  // The handle is closed after a failed write or sync too; a failure of the close counts only when
  // nothing failed before it.
  if (opened.handle >= 0) {
    const int closed = disk::closeHandle(opened.handle);
    if (error == 0) error = closed;
  }
  if (error != 0) {
    reportFailure(run.stagingPath, "cannot be written: " + reason(error),
                  "make room or give write permission in DAYDIR; the split is done again on the "
                  "next run");
    return Stop{kStatusOwnFiles};
  }
  return std::nullopt;
}

std::string rangeText(const Chunk& chunk) {
  return "bytes " + std::to_string(chunk.start) + " to " + std::to_string(chunk.end) +
         " of the log are split again on the next run";
}

// After DIURNIX failed: its day files put back at once when they can be,
// else by the next run; then the one line.
Stop diurnixFailed(Run& run, const Chunk& chunk, const std::string& what, int status) {
  // What mendPending answers is not used: the report names the failure of DIURNIX, and the sizes
  // saved in the state remain for the next run if the mending fails.
  std::string ignored;
  mendPending(run, &ignored);
  reportFailure(run.diurnix, what, rangeText(chunk) + ", once the cause is mended");
  return Stop{status};
}

std::optional<Stop> splitChunk(Run& run, const std::string& bytes, std::int64_t bytesStart,
                               const Chunk& chunk) {
  // Chunk positions count from the start of the log, bytes from bytesStart: with bytesStart 1000,
  // a chunk from 3000 to 5000 is the 2000 bytes at index 2000. The chunk must lie wholly inside
  // bytes.
  auto chunkBytes = bytesOf(bytes).subspan(static_cast<std::size_t>(chunk.start - bytesStart),
                                           static_cast<std::size_t>(chunk.end - chunk.start));
  const std::vector<std::string> names = dayFileNames(chunkBytes, chunk);
  PendingSplit pending{chunk.start, chunk.end, {}};
  // A failure here needs no mending: neither the state nor the staging log has been touched for
  // this chunk yet.
  if (DayFileProblem problem = recordSizes(run.dayDirectory, names, pending.dayFiles);
      problem.error != 0) {
    reportFailure(run.options.dayDirectory + "/" + problem.name, reason(problem.error),
                  "mend that and run again");
    return Stop{kStatusOwnFiles};
  }
  // The sizes must be saved before DIURNIX can append anything, or a crash would leave day files
  // that nobody knows how to cut back. seen lets checkIdentity tell how many bytes were lost if
  // the log is replaced.
  run.state.pending = pending;
  run.state.seen = run.logLength;
  if (auto stop = saveState(run)) return stop;
  if (auto stop = writeStaging(run, chunkBytes)) {
    std::string ignored;
    mendPending(run, &ignored);  // frees the room a piece of the staging log took
    return stop;
  }

  child::ProgramEnd end = child::runInDirectory(run.diurnix, run.dayDirectory, run.lock);
  if (end.startError != 0) {
    return diurnixFailed(run, chunk, "cannot be run: " + reason(end.startError), kStatusOwnFiles);
  }
  if (end.signal != 0) {
    return diurnixFailed(run, chunk, "was ended by " + child::signalName(end.signal),
                         kStatusOwnFiles);
  }
  // The exit status of DIURNIX becomes the status of this run as well, unlike a failed start or a
  // signal, which end it with kStatusOwnFiles.
  if (end.exitStatus != 0) {
    return diurnixFailed(run, chunk,
                         "ended with exit status " + std::to_string(end.exitStatus) + " (" +
                             std::string(failure::message(end.exitStatus)) + ")",
                         end.exitStatus);
  }

  // Every day file is on the storage before the state says the chunk is done.
  if (DayFileProblem problem = syncDayFiles(run.dayDirectory, pending.dayFiles);
      problem.error != 0) {
    reportFailure(run.options.dayDirectory + "/" + problem.name,
                  "cannot be forced to the storage: " + reason(problem.error), rangeText(chunk));
    return Stop{kStatusOwnFiles};
  }
  // Removed while the chunk is still pending: if this fails, the offset has not moved and the next
  // run can undo the chunk and split it again. checkStaging would refuse a filled staging log that
  // no pending split accounts for.
  if (int error = removeStaging(run)) {
    reportFailure(run.stagingPath, "cannot be removed: " + reason(error), rangeText(chunk));
    return Stop{kStatusOwnFiles};
  }
  // Dropping the pending split and moving the offset go out in one save, so no saved state has the
  // one without the other. lastRecord is the record that ends at the new offset, which
  // checkIdentity looks for on the next run.
  run.state.pending.reset();
  run.state.offset = chunk.end;
  run.state.lastRecord =
      bytes.substr(static_cast<std::size_t>(chunk.end - bytesStart - kRecordBytes), kRecordBytes);
  if (auto stop = saveState(run)) return stop;

  // Counted only after the save, so the totals hold finished chunks alone. A day file touched by
  // several chunks is listed once.
  run.entries += chunk.entries;
  run.records += (chunk.end - chunk.start) / kRecordBytes;
  for (const std::string& name : names) {
    bool known = false;
    for (const std::string& touched : run.dayFilesTouched) known = known || touched == name;
    if (!known) run.dayFilesTouched.push_back(name);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Stop> splitLog(Run& run, const OpenLog& log) {
  const std::int64_t start = run.state.offset;
  // The division drops a record still being written: if records had 100 bytes, a log of 250 would
  // be read up to 200. The offset must not lie beyond this; checkIdentity sets one past the log's
  // end back to 0.
  const std::int64_t whole = log.status.length / kRecordBytes * kRecordBytes;
  std::string bytes;
  if (int error = readLog(log.handle, start, whole - start, bytes)) {
    reportFailure(run.options.log, "cannot be read: " + reason(error),
                  "let the user of this run read the board's log");
    return Stop{kStatusLogUnreadable};
  }
  // A torn last record means the board is in the middle of writing, however old the file's time
  // is, so both tests must hold. The default of 60 minutes asks for 3600 seconds.
  const bool settled =
      log.status.length % kRecordBytes == 0 &&
      stillForAtLeast(log.status.modified, run.options.settleMinutes * kSecondsPerMinute);
  const Range range = findRange(bytesOf(bytes), start, settled);
  run.logLength = log.status.length;

  for (const Chunk& chunk : range.chunks) {
    if (auto stop = splitChunk(run, bytes, start, chunk)) return stop;
  }
  // What lies before the range's end and in no chunk belongs to no entry.
  if (range.end != run.state.offset) {
    // lastRecord has to move together with the offset, or checkIdentity would take the same log
    // for another one.
    run.state.offset = range.end;
    run.state.lastRecord =
        bytes.substr(static_cast<std::size_t>(range.end - start - kRecordBytes), kRecordBytes);
  }
  // Negative when there is no such entry. The chunks before it are already split and saved by now,
  // so the stop loses none of them.
  if (range.oversizedEntry >= 0) {
    run.state.seen = run.logLength;
    if (auto stop = saveState(run)) return stop;
    reportFailure(run.options.log,
                  "the entry at byte " + std::to_string(range.oversizedEntry) +
                      " holds more than " + std::to_string(kMaxRunRecords) +
                      " records, more than DIURNIX can split",
                  "the log is split up to it; cut that entry down by hand");
    return Stop{kStatusEntryTooLong};
  }
  return std::nullopt;
}
