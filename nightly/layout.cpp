/*
 * Makes sure of the places a run works in, before it writes any day file. Each check reports its
 * own failure and returns the Stop to end with, or nothing when the run may go on. checkLayout and
 * checkStaging only look; takeLock also leaves the lock's handle in the run.
 */
#include "layout.h"

#include "failure.h"
#include "file_system.h"
#include "report.h"

namespace {

// "logs/CALLER" gives "logs", "/CALLER" gives "/" and a bare "CALLER" gives ".", so the result can
// always be looked up as a directory.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastLevel(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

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
  // The log must not be the staging log, since writeStaging removes that file and would take the
  // board's log with it. Comparing the real directories and the last level finds this even when
  // the file does not exist yet; only the directories are resolved, because the log may be
  // missing.
  disk::DirectoryResult realLog = disk::realPath(logDirectory);
  disk::DirectoryResult realDays = disk::realPath(run.dayDirectory);
  bool isStaging = realLog.error == 0 && realDays.error == 0 && realLog.path == realDays.path &&
                   lastLevel(options.log) == kStagingName;
  disk::FileStatus log = disk::statusOfPath(options.log);
  disk::FileStatus staging = disk::statusOfPath(run.stagingPath);
  // Catches what the names cannot show, such as a hard link: two paths with the same device and
  // inode are one file.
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
  // A lock held by another run also comes back as an error, so it is sorted out before the general
  // case and gets its own status.
  if (failure::fromLockErrno(lock.error) != 0) {
    reportFailure(run.lockPath, "another caller-log-split is at work on this DAYDIR",
                  "let it end; this run changed nothing");
    return Stop{kStatusRunning};
  }
  if (lock.error != 0) {
    reportFailure(run.lockPath, "cannot be locked: " + reason(lock.error),
                  "let the user of this run write in DAYDIR");
    return Stop{kStatusOwnFiles};
  }
  // The handle stays open in the run; splitChunk passes it along when it starts DIURNIX.
  run.lock = lock.handle;
  return std::nullopt;
}

std::optional<Stop> checkStaging(const Run& run) {
  disk::FileStatus staging = disk::statusOfPath(run.stagingPath);
  // Only the kind and length of the file are looked at, so a filled staging log from an
  // interrupted split would be refused too. A pending split has to be mended before this is
  // called.
  if (staging.error == 0 && (!staging.ordinaryFile || staging.length > 0)) {
    reportFailure(run.stagingPath, "exists and was not made by caller-log-split",
                  "split or remove it by hand");
    return Stop{kStatusLayout};
  }
  return std::nullopt;
}
