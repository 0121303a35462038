#include "journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "file_system.h"

namespace journal {
namespace {

// A decimal number up to the end of the text, or up to a colon; false when
// there is none there.
bool readNumber(const char*& text, std::uint64_t& number) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0) return false;
  number = value;
  text = end;
  return true;
}

bool namedByJournalStream() {
  const char* named = std::getenv("JOURNAL_STREAM");
  if (named == nullptr) return false;
  std::uint64_t device = 0, inode = 0;
  if (!readNumber(named, device) || *named++ != ':' || !readNumber(named, inode)) return false;
  if (*named != '\0') return false;
  const disk::FileStatus standardError = disk::statusOf(STDERR_FILENO);
  return standardError.error == 0 && standardError.device == device && standardError.inode == inode;
}

}  // namespace

bool standardErrorIsJournal() {
  static const bool isJournal = namedByJournalStream();
  return isJournal;
}

std::string_view prefix(Priority priority) {
  if (!standardErrorIsJournal()) return {};
  switch (priority) {
    case Priority::kError:
      return "<3>";
    case Priority::kWarning:
      return "<4>";
    case Priority::kNotice:
      return "<5>";
  }
  return {};
}

}  // namespace journal
