/*
 * Holds the checks and steps that come before a split, each returning nothing to let the run go on
 * or a Refusal that says what is wrong and what to do. checkLayout comes first, because runAsOwner
 * passes silently over a DAYDIR it cannot look at and relies on that having been refused already.
 * runAsOwner may change the identity of the process, and takeLock leaves the lock in the Night;
 * the two other checks change nothing.
 */
#include "layout.h"

#include <cerrno>

#include "caller_log.h"
#include "failure.h"
#include "file_system.h"
#include "users.h"

namespace {

// Goes by the text alone: "log" gives ".", "/log" gives "/", and "a/b/log" gives "a/b".
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastLevel(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A directory that must be there: what to do when it is not, by the cause.
Outcome directoryThere(const std::string& path, const std::string& missingTodo) {
  const disk::FileStatus status = disk::statusOfPath(path);
  if (status.error == 0 && status.directory) return std::nullopt;
  if (status.error == 0) return Refusal{kStatusLayout, path, "not a directory", missingTodo};
  std::string todo = missingTodo;
  // Here the directory may well exist, but one above it bars this user, so naming another path
  // would not help.
  if (status.error == EACCES || status.error == EPERM) {
    todo = "let the user of this run (" + users::displayName(users::effectiveUser()) +
           ") enter the directories above it";
  }
  return Refusal{kStatusLayout, path, reason(status.error), todo};
}

// A word of the command line as the shell must be given it.
std::string quoted(const std::string& word) {
  const std::string plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./=:,+-@%";
  // An empty word must be quoted as well, or the shell would drop it and shift the operands.
  if (!word.empty() && word.find_first_not_of(plain) == std::string::npos) return word;
  std::string text = "'";
  // No quote can stand inside single quotes, so each one closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

// The command that runs this one as the owner.
std::string commandAs(const Night& night, std::uint32_t owner, std::uint32_t group) {
  std::string command = "caller-log-split";
  for (const std::string& word : night.options.words) command += " " + quoted(word);
  const std::string name = users::nameOf(owner);
  // runuser needs a user name; an owner that has only a number is reached through setpriv with the
  // numeric ids.
  if (name.empty()) {
    return "setpriv --reuid=" + std::to_string(owner) + " --regid=" + std::to_string(group) +
           " --clear-groups -- " + command;
  }
  return "runuser -u " + quoted(name) + " -- " + command;
}

}  // namespace

Outcome checkLayout(const Night& night) {
  const Options& options = night.options;
  if (auto refused = directoryThere(night.dayDirectory, "name the directory of the day files")) {
    // The refusal names the directory by night.directoryName, not by the path that was looked up.
    refused->file = night.directoryName;
    return refused;
  }
  if (options.log.empty()) return std::nullopt;  // --put-back
  const std::string logDirectory = directoryOf(options.log);
  if (auto refused =
          directoryThere(logDirectory, "name the board's caller log by a path that exists")) {
    return refused;
  }
  // The directory of the log is resolved, not the log itself, so the comparison works even when no
  // log exists yet.
  disk::DirectoryResult realLog = disk::realPath(logDirectory);
  disk::DirectoryResult realDays = disk::realPath(night.dayDirectory);
  // Catches DAYDIR reached by another spelling, such as "days/../days/CALLER" or a linked
  // directory. If either path cannot be resolved, this test says no and the one by inode remains.
  bool isStaging = realLog.error == 0 && realDays.error == 0 && realLog.path == realDays.path &&
                   lastLevel(options.log) == caller_log::kLogName;
  // Also under another name, through a link or a second name of the file.
  const disk::FileStatus log = disk::statusOfPath(options.log);
  const disk::FileStatus staging = disk::statusOfPath(night.stagingPath);
  // The same device and inode mean the same file whatever its name. Both must exist, since a
  // failed lookup has no numbers worth comparing.
  if (log.error == 0 && staging.error == 0 && log.device == staging.device &&
      log.inode == staging.inode) {
    isStaging = true;
  }
  if (isStaging) {
    return Refusal{kStatusLayout, options.log,
                   "is DAYDIR/CALLER, where the split hands DIURNIX its work",
                   "keep the board's log outside DAYDIR or under another name"};
  }
  return std::nullopt;
}

// The owner of DAYDIR goes on unchanged, and root becomes that owner with the directory's group,
// even for a run that only looks. Any other user passes only when looking; otherwise the refusal
// gives the full command to run as the owner.
Outcome runAsOwner(const Night& night, bool looking) {
  const disk::FileStatus days = disk::statusOfPath(night.dayDirectory);
  if (days.error != 0) return std::nullopt;  // checkLayout has said why
  const std::uint32_t me = users::effectiveUser();
  if (me == days.owner) return std::nullopt;
  if (me == 0) {
    if (int error = users::become(days.owner, days.group)) {
      return Refusal{kStatusLayout, night.directoryName,
                     "belongs to " + users::displayName(days.owner) +
                         ", whose identity this run cannot take: " + reason(error),
                     "run it as " + users::displayName(days.owner) + ": " +
                         commandAs(night, days.owner, days.group)};
    }
    return std::nullopt;
  }
  if (looking) return std::nullopt;
  return Refusal{kStatusLayout, night.directoryName,
                 "belongs to " + users::displayName(days.owner) + ", and this run is " +
                     users::displayName(me) +
                     "'s; the split runs as the owner of the day files, so that every file it "
                     "makes is theirs",
                 "run it as " + users::displayName(days.owner) + ": " +
                     commandAs(night, days.owner, days.group)};
}

Outcome takeLock(Night& night, bool wait) {
  disk::HeldLock lock =
      disk::lockFileFor(night.lockPath, wait ? disk::LockWait::kYes : disk::LockWait::kNo);
  // A lock held by another run is told apart from a lock file that cannot be used, as the first
  // only needs patience and the second needs something put right.
  if (failure::fromLockErrno(lock.error) != 0) {
    return Refusal{kStatusRunning, night.lockPath,
                   "another caller-log-split is at work on this DAYDIR",
                   "let it end; this run changed nothing"};
  }
  if (lock.error != 0) {
    return fileRefusal(night.lockPath, "cannot be locked", lock.error, Use::kWriteOurs,
                       night.directoryName, "this run changed nothing");
  }
  // The Night keeps the handle, so that the lock is not let go when this function returns.
  night.lock = std::move(lock.handle);
  return std::nullopt;
}

Outcome checkStaging(const Night& night) {
  // Looks at the entry itself, so a link named CALLER is refused even when it leads to an empty
  // file. A missing CALLER passes, and so does an ordinary one of 0 bytes.
  const disk::FileStatus staging = disk::statusOfEntry(night.stagingPath);
  if (staging.error == 0 && (!staging.ordinaryFile || staging.length > 0)) {
    return Refusal{kStatusLayout, night.stagingPath, "exists and was not made by caller-log-split",
                   "split it by hand with DIURNIX, or remove it"};
  }
  return std::nullopt;
}
