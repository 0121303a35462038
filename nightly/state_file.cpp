/*
 * Reads the run's state from its file and writes it back, keeping the file's text in memory so
 * that an unchanged state costs no write. load() sorts failures by cause, because a lost or
 * misread state would have the log split again from its start.
 */
#include "state_file.h"

#include "durable_file.h"
#include "failure.h"
#include "file_system.h"

namespace {

// A state file is a few kilobytes; a bigger one is no state of ours.
constexpr std::size_t kMaxStateBytes = 1 << 20;

}  // namespace

StateFile::StateFile(std::string directory, std::string path, std::string directoryName)
    : directory_(std::move(directory)),
      path_(std::move(path)),
      directoryName_(std::move(directoryName)) {}

Outcome StateFile::load(LogState& state) {
  // Reset first, so a missing file or a refusal leaves the caller with a fresh state and not an
  // old one.
  state = LogState{};
  disk::WholeFile file = disk::readWholeFile(path_, kMaxStateBytes);
  // present_ stays false here, so the first save writes the file whatever the state holds.
  if (failure::isMissing(file.error)) return std::nullopt;
  const std::string keep = "without it the whole log would be split once more";
  if (file.error == disk::kLinkNotFollowed || file.error == disk::kNotOrdinaryFile) {
    // Never one that this program made: someone put it there.
    return Refusal{kStatusOwnFiles, path_, "cannot be read: " + reason(file.error),
                   "it is no state that caller-log-split wrote (it writes an ordinary file): find "
                   "out who put it there; the state it stands for may be elsewhere, and " +
                       keep};
  }
  if (file.error != 0) {
    return fileRefusal(path_, "cannot be read", file.error, Use::kReadOurs, directoryName_, keep);
  }
  ParsedState parsed;
  // A file over the limit of 1,048,576 bytes is not parsed at all; its message is chosen first
  // below, since a line number would mean nothing for it.
  if (!file.tooLong) parsed = parseState(file.bytes);
  if (!parsed.state) {
    const std::string lastLine = " (it ends at line " + std::to_string(parsed.badLine) + ")";
    std::string what =
        "line " + std::to_string(parsed.badLine) + " is not one caller-log-split writes";
    if (file.tooLong) {
      what = "is far longer than any state caller-log-split writes";
    } else if (parsed.fault == StateFault::kLineMissing) {
      what = "lacks a line that caller-log-split writes" + lastLine;
    } else if (parsed.fault == StateFault::kLinesDisagree) {
      what = "holds lines that disagree: the offset, the window and the pending split" + lastLine;
    }
    return Refusal{kStatusOwnFiles, path_, what,
                   "mend it by hand as the manual page describes its lines; " + keep};
  }
  state = *parsed.state;
  present_ = true;
  // The raw bytes are kept, not the state formatted again: a file mended by hand that parses but
  // is spaced differently is rewritten by the next save.
  written_ = file.bytes;
  return std::nullopt;
}

Outcome StateFile::save(const LogState& state, const std::string& consequence) {
  std::string text = formatState(state);
  if (present_ && text == written_) return std::nullopt;
  if (int error = disk::replaceDurably(directory_, path_, text)) {
    return fileRefusal(path_, "cannot be written", error, Use::kWriteOurs, directoryName_,
                       consequence);
  }
  // Reached only after the replacement succeeded. After a failure the old text stays, so a later
  // save of the same state tries again.
  written_ = std::move(text);
  present_ = true;
  return std::nullopt;
}
