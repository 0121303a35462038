/*
 * Words what a run has to say and puts it on standard error. Refusals and notices share one line
 * writer, which makes file names and messages printable before they go out. For a failed file
 * call, the errno value is turned into both a reason and an advice; the advice depends on what the
 * call was for and on who owns the files.
 */
#include "report.h"

#include <cerrno>

#include "failure_report.h"
#include "file_system.h"
#include "journal.h"
#include "stream_write.h"
#include "users.h"

namespace {

void writeLine(Priority priority, const std::string& file, const std::string& what,
               const std::string& todo) {
  // The journal's prefix has to come first on the line. Prefix and program name are added as they
  // are; only the parts that may carry foreign bytes go through printable.
  std::string line(journal::prefix(priority));
  line += "caller-log-split: ";
  if (!file.empty()) line += printable(file) + ": ";
  line += printable(what);
  if (!todo.empty()) line += "; " + printable(todo);
  // The line is built whole and handed over in one call, newline included, rather than in pieces.
  streams::writeAll(2, line + "\n");
}

std::string userOfThisRun() {
  return users::displayName(users::effectiveUser());
}

}  // namespace

void report(const Refusal& refusal) {
  writeLine(Priority::kError, refusal.file, refusal.what, refusal.todo);
}

void tell(Priority priority, const std::string& file, const std::string& what,
          const std::string& todo) {
  writeLine(priority, file, what, todo);
}

std::string reason(int error) {
  std::string text = disk::errorText(error);
  // Only a capital that begins an ordinary word is lowered: "No space left" becomes "no space
  // left", while "I/O error" keeps its capital because '/' does not sort after 'Z'.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

Refusal fileRefusal(const std::string& file, const std::string& doing, int error, Use use,
                    const std::string& directory, const std::string& consequence) {
  return Refusal{kStatusOwnFiles, file, doing + ": " + reason(error),
                 adviceFor(error, use, file, directory) + "; " + consequence};
}

std::string adviceFor(int error, Use use, const std::string& file, const std::string& directory) {
  switch (error) {
    case EACCES:
    case EPERM: {
      const std::string user = userOfThisRun();
      // Ownership is looked at just for the run's own files; for the board's files the advice goes
      // straight to the read permission.
      if (use != Use::kReadTheBoards) {
        // Only the day files' owner may have the run's files (a look by
        // another user, --status, lands here); and a file of the run's that
        // a run of another user left (root, by hand) is that user's.
        const disk::FileStatus days = disk::statusOfPath(directory);
        const disk::FileStatus status = disk::statusOfEntry(file);
        // The directory's owner is checked before the file's: under the wrong user, changing the
        // owner of a single file would be the wrong cure. If the status cannot be had, this falls
        // through to the plainer advice below.
        if (days.error == 0 && days.owner != users::effectiveUser()) {
          return "run it as " + users::displayName(days.owner) + ", who owns " + directory;
        }
        // A directory is left out, since callers may pass the day directory itself as the file,
        // and chown advice is meant for a file in it.
        if (status.error == 0 && status.owner != users::effectiveUser() && !status.directory) {
          return "it belongs to " + users::displayName(status.owner) + ", not to " + user +
                 ", who runs the split: give it back (chown " + user + " " + file + ")";
        }
      }
      if (use != Use::kWriteOurs) return "let " + user + ", who runs the split, read it";
      return "let " + user + ", who runs the split, write in " + directory;
    }
    case ENOSPC:
      return "make room on its file system";
    case EDQUOT:
      return "make room, or raise the disk quota of " + userOfThisRun();
    case EFBIG:
      return "raise the limit on the size of the files this run may write (ulimit -f)";
    case EROFS:
      return "mount its file system for writing";
    case EIO:
      return "check the disk: the kernel's messages (journalctl -k) and the disk's health";
    case EMFILE:
    case ENFILE:
      return "raise the limit on open files";
    case ENOMEM:
      return "free memory";
    case disk::kLinkNotFollowed:
      return "it is a symbolic link, which caller-log-split does not follow: put the file "
             "itself there, or remove the link";
    case disk::kNotOrdinaryFile:
      return "only an ordinary file may bear that name: remove it";
    default:
      break;
  }
  return "mend that and run again";
}
