/*
 * Opens the log for reading and decides whether the saved offset still applies to it. openLog
 * takes the handle and the status once, and the later steps measure by that length, so records
 * added meanwhile wait for the next run. checkIdentity compares the log with the state and sets
 * the offset back to 0 when they do not match, which must happen before splitLog reads from it.
 */
#include "log_reading.h"

#include <span>

#include "failure.h"
#include "log_scan.h"
#include "report.h"

// On success the handle is left open in log for the caller; on failure it is closed and set to -1.
std::optional<Stop> openLog(const Run& run, OpenLog& log) {
  // A named pipe or a device would hold the open itself: looked at first.
  const disk::FileStatus named = disk::statusOfPath(run.options.log);
  if (named.error == 0 && !named.ordinaryFile) {
    reportFailure(run.options.log, "is not an ordinary file", "name the board's caller log");
    return Stop{kStatusLogUnreadable};
  }
  disk::OpenResult opened = disk::openExisting(run.options.log, disk::Access::kReadOnly);
  // A log that does not exist ends the run as done, with no failure reported.
  if (failure::isMissing(opened.error)) return Stop{kStatusDone};  // nothing logged yet
  std::string what = opened.error != 0 ? "cannot be read: " + reason(opened.error) : "";
  if (opened.error == 0) {
    log.handle = opened.handle;
    // Asked again of the open handle, as the name may have come to mean another file since the
    // first look.
    log.status = disk::statusOf(opened.handle);
    if (log.status.error != 0) what = "cannot be read: " + reason(log.status.error);
    if (log.status.error == 0 && !log.status.ordinaryFile) what = "is not an ordinary file";
    if (what.empty()) return std::nullopt;
    disk::closeHandle(opened.handle);
    log.handle = -1;
  }
  reportFailure(run.options.log, what,
                what.starts_with("is not") ? "name the board's caller log"
                                           : "let the user of this run read the board's log");
  return Stop{kStatusLogUnreadable};
}

// A short read is no error: bytes shrinks to what was read, so callers must go by its size. The
// length must not be negative.
int readLog(int handle, std::int64_t position, std::int64_t length, std::string& bytes) {
  bytes.assign(static_cast<std::size_t>(length), '\0');
  auto buffer = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  disk::TransferResult read = disk::readAt(handle, buffer, static_cast<std::uint64_t>(position));
  if (read.error != 0) return read.error;
  bytes.resize(static_cast<std::size_t>(read.bytes));
  return 0;
}

// Checks that the log is the one the state speaks of, and no shorter: a
// new or cut log is split from its start.
std::optional<Stop> checkIdentity(Run& run, const OpenLog& log) {
  std::string first;
  // A log shorter than one record has no first record to know it by, and so gets no identity.
  if (log.status.length >= kRecordBytes) {
    if (int error = readLog(log.handle, 0, kRecordBytes, first)) {
      reportFailure(run.options.log, "cannot be read: " + reason(error),
                    "let the user of this run read the board's log");
      return Stop{kStatusLogUnreadable};
    }
  }
  std::optional<LogIdentity> identity;
  if (first.size() == kRecordBytes)
    identity = LogIdentity{log.status.device, log.status.inode, first};

  LogState& state = run.state;
  std::string what;
  const bool sameFile =
      state.log && state.log->device == log.status.device && state.log->inode == log.status.inode;
  // Tested first, because a missing identity also differs from the saved one: the same file cut to
  // less than a record is to be called shorter, not another log.
  if (state.log && !identity && sameFile) {
    what = "is shorter than the part already split";
  } else if (state.log && identity != state.log) {
    what = "is another log than the one split last time";
  } else if (log.status.length < state.offset) {
    what = "is shorter than the part already split";
  } else if (state.offset > 0) {
    // Device, inode and first record can all match after a log was rewritten in place, so the
    // record just before the offset is compared as well.
    std::string last;
    int error = readLog(log.handle, state.offset - kRecordBytes, kRecordBytes, last);
    if (error == 0 && last != state.lastRecord)
      what = "is another log than the one split last time";
  }
  if (!what.empty()) {
    // With seen at 9000 and the offset at 8000, the notice speaks of 1000 bytes never split.
    const std::int64_t unsplit = state.seen - state.offset;
    if (unsplit > 0) {
      what += ", and " + std::to_string(unsplit) + " bytes of the old one were never split";
    }
    reportFailure(run.options.log, what, "the log is split from its start now");
    state.offset = 0;
    state.lastRecord.clear();
  }
  // Stored after a match too, and empty for a log without a whole record; the next run then has no
  // earlier log to compare with.
  state.log = identity;
  return std::nullopt;
}
