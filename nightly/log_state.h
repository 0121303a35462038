// What caller-log-split remembers between runs, in DAYDIR/.caller-log-split.state:
//
//   caller-log-split state 2
//   log DEV INO              the file the log was split from last
//   offset N                 bytes of the log split so far
//   checksum W SUM           the checksum of the log's bytes 0 to W
//   window SUM ...           the sum of each record from W to N, sixteen a line
//   seen N MTIME SINCE       the log's length and last change at the last run,
//                            and the clock when a run first saw it so
//   pending START END        while the log's bytes START to END are being split:
//   day NAME SIZE            each day file it may touch and its size before (-1: none)
//   aside SIZE               the set-aside file's size before, when it sets aside entries
//
// A state of the program's earlier version (format line "caller-log-split
// state 1", the log's first record and the record before the offset in place
// of the checksum and window) is read too, and written anew in this format.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "split_identity.h"

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct DayFileSize {
  std::string name;  // in DAYDIR, as DIURNIX names it
  std::int64_t size = -1;
  bool operator==(const DayFileSize&) const = default;
};

// A size recorded for a file that was not there.
inline constexpr std::int64_t kNoFile = -1;

struct PendingSplit {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::vector<DayFileSize> dayFiles;
  std::optional<std::int64_t> setAsideSize;  // when the split sets entries aside
  bool operator==(const PendingSplit&) const = default;
};

// What a run saw of the log: its length and last change, and when (by this
// machine's clock) a run first found it so.
struct SeenLog {
  std::int64_t length = 0;
  std::timespec modified{};
  std::int64_t since = 0;
  bool operator==(const SeenLog& other) const {
    return length == other.length && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && since == other.since;
  }
};

// The identity of a state of the earlier version.
struct LegacyIdentity {
  std::string firstRecord;  // the log's first 64 bytes
  std::string lastRecord;   // the 64 bytes before offset; empty at offset 0
  std::int64_t offset = 0;
  bool operator==(const LegacyIdentity&) const = default;
};

struct LogState {
  std::optional<FileId> file;
  SplitIdentity split;                   // its offset() is how far the log is split
  std::optional<LegacyIdentity> legacy;  // read from an earlier version's state instead
  SeenLog seen;
  std::optional<PendingSplit> pending;

  std::int64_t offset() const { return legacy ? legacy->offset : split.offset(); }
  bool operator==(const LogState&) const = default;
};

std::string formatState(const LogState& state);

// What is wrong with a state file: one line that is none of ours; or every
// line is, but one that must be there is missing, or they disagree.
enum class StateFault { kNone, kBadLine, kLineMissing, kLinesDisagree };

struct ParsedState {
  std::optional<LogState> state;
  int badLine = 0;  // when state is empty: the line that is wrong (1 on), or the last line
  StateFault fault = StateFault::kBadLine;
};
ParsedState parseState(const std::string& text);
