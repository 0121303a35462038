#include "split_run.h"

#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "child_program.h"
#include "day_files.h"
#include "diurnix.h"
#include "failure.h"
#include "file_system.h"
#include "log_scan.h"
#include "log_state.h"
#include "report.h"

namespace {

constexpr const char* kStagingName = "CALLER";
constexpr std::int64_t kNanosecondsPerMinute = 60LL * 1000 * 1000 * 1000;

struct Run {
  Options options;
  std::string dayDirectory;  // as given, for the calls
  std::string statePath, lockPath, stagingPath;
  int lock = -1;
  LogState state;
  std::string diurnix;
  std::int64_t logLength = 0;
  std::int64_t entries = 0, records = 0;
  std::vector<std::string> dayFilesTouched;
};

// A status with its line said.
struct Stop {
  int status = 0;
};

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastLevel(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Stop> checkLayout(const Run& run) {
  const Options& options = run.options;
  disk::FileStatus days = disk::statusOfPath(run.dayDirectory);
  if (days.error != 0 || !days.directory) {
    reportFailure(options.dayDirectory, days.error != 0 ? reason(days.error) : "not a directory",
                  "name the directory of the day files");
    return Stop{kStatusLayout};
  }
  const std::string logDirectory = directoryOf(options.log);
  disk::FileStatus logPlace = disk::statusOfPath(logDirectory);
  if (logPlace.error != 0 || !logPlace.directory) {
    reportFailure(logDirectory, logPlace.error != 0 ? reason(logPlace.error) : "not a directory",
                  "name the board's caller log by a path that exists");
    return Stop{kStatusLayout};
  }
  disk::DirectoryResult realLog = disk::realPath(logDirectory);
  disk::DirectoryResult realDays = disk::realPath(run.dayDirectory);
  bool isStaging = realLog.error == 0 && realDays.error == 0 && realLog.path == realDays.path &&
                   lastLevel(options.log) == kStagingName;
  disk::FileStatus log = disk::statusOfPath(options.log);
  disk::FileStatus staging = disk::statusOfPath(run.stagingPath);
  if (log.error == 0 && staging.error == 0 && log.device == staging.device &&
      log.inode == staging.inode) {
    isStaging = true;
  }
  if (isStaging) {
    reportFailure(options.log, "is DAYDIR/CALLER, where the split hands DIURNIX its work",
                  "keep the board's log outside DAYDIR or under another name");
    return Stop{kStatusLayout};
  }
  return std::nullopt;
}

std::optional<Stop> takeLock(Run& run) {
  disk::LockResult lock = disk::lockFile(run.lockPath);
  if (lock.error == EWOULDBLOCK) {
    reportFailure(run.lockPath, "another caller-log-split is at work on this DAYDIR",
                  "let it end; this run changed nothing");
    return Stop{kStatusRunning};
  }
  if (lock.error != 0) {
    reportFailure(run.lockPath, "cannot be locked: " + reason(lock.error),
                  "let the user of this run write in DAYDIR");
    return Stop{kStatusOwnFiles};
  }
  run.lock = lock.handle;
  return std::nullopt;
}

std::optional<Stop> saveState(Run& run) {
  if (int error = writeState(run.dayDirectory, run.statePath, run.state)) {
    reportFailure(run.statePath, "cannot be written: " + reason(error),
                  "make room or give write permission in DAYDIR; nothing is lost, the next run "
                  "goes on from the last state written");
    return Stop{kStatusOwnFiles};
  }
  return std::nullopt;
}

enum class Mended { kYes, kDirectoryLocked, kFailed };

// Puts the day files of a pending split back, under DAYDIR's own lock, and
// forgets the split: its range is split again from the offset.
Mended mendPending(Run& run, std::string* problem) {
  if (!run.state.pending) return Mended::kYes;
  disk::LockResult lock = disk::lockDirectory(run.dayDirectory);
  if (lock.error != 0 && failure::fromLockErrno(lock.error) != 0) return Mended::kDirectoryLocked;
  DayFileProblem put = putBack(run.dayDirectory, run.state.pending->dayFiles);
  if (lock.handle >= 0) disk::closeHandle(lock.handle);
  if (put.error != 0) {
    *problem =
        run.options.dayDirectory + "/" + put.name + ": cannot be put back: " + reason(put.error);
    return Mended::kFailed;
  }
  int error = disk::removeFile(run.stagingPath);
  if (error == ENOENT) error = 0;
  if (error == 0) error = disk::syncDirectory(run.dayDirectory);
  if (error != 0) {
    *problem = run.stagingPath + ": cannot be removed: " + reason(error);
    return Mended::kFailed;
  }
  LogState mended = run.state;
  mended.pending.reset();
  if (int stateError = writeState(run.dayDirectory, run.statePath, mended)) {
    *problem = run.statePath + ": cannot be written: " + reason(stateError);
    return Mended::kFailed;
  }
  run.state = mended;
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
  const std::size_t colon = problem.find(": ");
  reportFailure(problem.substr(0, colon), problem.substr(colon + 2),
                "mend that and run again; the unfinished split is put right then");
  return Stop{kStatusOwnFiles};
}

struct OpenLog {
  int handle = -1;
  disk::FileStatus status;
};

std::optional<Stop> openLog(const Run& run, OpenLog& log) {
  disk::OpenResult opened = disk::openExisting(run.options.log, disk::Access::kReadOnly);
  if (opened.error == ENOENT) return Stop{kStatusDone};  // nothing logged yet
  if (opened.error == 0) {
    log.handle = opened.handle;
    log.status = disk::statusOf(opened.handle);
    if (log.status.error == 0 && !log.status.ordinaryFile) log.status.error = EISDIR;
    if (log.status.error == 0) return std::nullopt;
    opened.error = log.status.error;
    disk::closeHandle(opened.handle);
    log.handle = -1;
  }
  reportFailure(run.options.log, "cannot be read: " + reason(opened.error),
                "let the user of this run read the board's log");
  return Stop{kStatusLogUnreadable};
}

// Reads length bytes at position, or why not.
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
  if (state.log && identity != state.log) {
    what = "is another log than the one split last time";
  } else if (log.status.length < state.offset) {
    what = "is shorter than the part already split";
  } else if (state.offset > 0) {
    std::string last;
    int error = readLog(log.handle, state.offset - kRecordBytes, kRecordBytes, last);
    if (error == 0 && last != state.lastRecord)
      what = "is another log than the one split last time";
  }
  if (!what.empty()) {
    const std::int64_t unsplit = state.seen - state.offset;
    if (unsplit > 0) {
      what += ", and " + std::to_string(unsplit) + " bytes of the old one were never split";
    }
    reportFailure(run.options.log, what, "the log is split from its start now");
    state.offset = 0;
    state.lastRecord.clear();
  }
  state.log = identity;
  return std::nullopt;
}

std::optional<Stop> checkStaging(const Run& run) {
  disk::FileStatus staging = disk::statusOfPath(run.stagingPath);
  if (staging.error == 0 && (!staging.ordinaryFile || staging.length > 0)) {
    reportFailure(run.stagingPath, "exists and was not made by caller-log-split",
                  "split or remove it by hand");
    return Stop{kStatusLayout};
  }
  return std::nullopt;
}

std::optional<Stop> writeStaging(const Run& run, std::span<const std::uint8_t> bytes) {
  int error = disk::removeFile(run.stagingPath);
  if (error == ENOENT) error = 0;
  disk::OpenResult opened{-1, error};
  if (error == 0) opened = disk::createEmptied(run.stagingPath);
  error = opened.error;
  if (error == 0) error = disk::writeAt(opened.handle, bytes, 0).error;
  if (error == 0) error = disk::syncHandle(opened.handle);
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
  std::string ignored;
  mendPending(run, &ignored);
  reportFailure(run.diurnix, what, rangeText(chunk) + ", once the cause is mended");
  return Stop{status};
}

std::optional<Stop> splitChunk(Run& run, const std::string& bytes, std::int64_t bytesStart,
                               const Chunk& chunk) {
  if (auto stop = checkStaging(run)) return stop;
  auto chunkBytes = bytesOf(bytes).subspan(static_cast<std::size_t>(chunk.start - bytesStart),
                                           static_cast<std::size_t>(chunk.end - chunk.start));
  const std::vector<std::string> names = dayFileNames(chunkBytes, chunk);
  PendingSplit pending{chunk.start, chunk.end, {}};
  if (DayFileProblem problem = recordSizes(run.dayDirectory, names, pending.dayFiles);
      problem.error != 0) {
    reportFailure(run.options.dayDirectory + "/" + problem.name, reason(problem.error),
                  "mend that and run again");
    return Stop{kStatusOwnFiles};
  }
  run.state.pending = pending;
  run.state.seen = run.logLength;
  if (auto stop = saveState(run)) return stop;
  if (auto stop = writeStaging(run, chunkBytes)) return stop;

  child::ProgramEnd end = child::runInDirectory(run.diurnix, run.dayDirectory, run.lock);
  if (end.startError != 0) {
    return diurnixFailed(run, chunk, "cannot be run: " + reason(end.startError), kStatusOwnFiles);
  }
  if (end.signal != 0) {
    return diurnixFailed(run, chunk, "was ended by " + child::signalName(end.signal),
                         kStatusOwnFiles);
  }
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
  int error = disk::removeFile(run.stagingPath);
  if (error == ENOENT) error = 0;
  if (error == 0) error = disk::syncDirectory(run.dayDirectory);
  if (error != 0) {
    reportFailure(run.stagingPath, "cannot be removed: " + reason(error), rangeText(chunk));
    return Stop{kStatusOwnFiles};
  }
  run.state.pending.reset();
  run.state.offset = chunk.end;
  run.state.lastRecord =
      bytes.substr(static_cast<std::size_t>(chunk.end - bytesStart - kRecordBytes), kRecordBytes);
  if (auto stop = saveState(run)) return stop;

  run.entries += chunk.entries;
  run.records += (chunk.end - chunk.start) / kRecordBytes;
  for (const std::string& name : names) {
    bool known = false;
    for (const std::string& touched : run.dayFilesTouched) known = known || touched == name;
    if (!known) run.dayFilesTouched.push_back(name);
  }
  return std::nullopt;
}

std::optional<Stop> splitLog(Run& run, const OpenLog& log) {
  const std::int64_t start = run.state.offset;
  const std::int64_t whole = log.status.length / kRecordBytes * kRecordBytes;
  std::string bytes;
  if (int error = readLog(log.handle, start, whole - start, bytes)) {
    reportFailure(run.options.log, "cannot be read: " + reason(error),
                  "let the user of this run read the board's log");
    return Stop{kStatusLogUnreadable};
  }
  const std::int64_t still = child::wallClockNanoseconds() - log.status.modifiedNanoseconds;
  const bool settled = log.status.length % kRecordBytes == 0 &&
                       still >= run.options.settleMinutes * kNanosecondsPerMinute;
  const Range range = findRange(bytesOf(bytes), start, settled);
  run.logLength = log.status.length;

  for (const Chunk& chunk : range.chunks) {
    if (auto stop = splitChunk(run, bytes, start, chunk)) return stop;
  }
  // What lies before the range's end and in no chunk belongs to no entry.
  if (range.end != run.state.offset) {
    run.state.offset = range.end;
    run.state.lastRecord =
        bytes.substr(static_cast<std::size_t>(range.end - start - kRecordBytes), kRecordBytes);
  }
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

void sayWhatWasSplit(const Run& run) {
  if (!run.options.verbose) return;
  std::string line = run.entries == 0
                         ? "caller-log-split: nothing new to split\n"
                         : "caller-log-split: split " + std::to_string(run.entries) + " entries (" +
                               std::to_string(run.records) + " records) into " +
                               std::to_string(run.dayFilesTouched.size()) + " day files\n";
  disk::writeAll(1, line);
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
                  "mend it by hand (its lines are described in the manual page)");
    return kStatusOwnFiles;
  }
  run.state = read.state;
  if (auto stop = recover(run)) return stop->status;

  OpenLog log;
  if (auto stop = openLog(run, log)) {
    if (stop->status == kStatusDone) sayWhatWasSplit(run);
    return stop->status;
  }
  const LogState before = run.state;
  std::optional<Stop> stop = checkIdentity(run, log);
  if (!stop) stop = splitLog(run, log);
  disk::closeHandle(log.handle);
  if (stop) return stop->status;
  run.state.seen = run.logLength;
  if (formatState(run.state) != formatState(before)) {
    if (auto saved = saveState(run)) return saved->status;
  }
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
