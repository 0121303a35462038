// What caller-log-split remembers between runs, in DAYDIR/.caller-log-split.state:
//
//   caller-log-split state 1
//   log DEV INO FIRSTRECORD-HEX     the log split so far (absent before it held a record)
//   last LASTRECORD-HEX             the record just before offset (absent at offset 0)
//   offset N                        bytes of the log split so far, where an entry begins
//   seen N                          the log's length at the last run
//   pending START END               while the log's bytes START to END are being split:
//   day NAME SIZE                   each day file it may touch and its size before (-1: none)
//
// It is written whole to a new file, forced to the storage and renamed over
// the old, so that after any crash it is the old state or the new one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LogIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string firstRecord;  // the log's first 64 bytes
  bool operator==(const LogIdentity&) const = default;
};

struct DayFileSize {
  std::string name;  // in DAYDIR, as DIURNIX names it
  std::int64_t size = -1;
};

struct PendingSplit {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::vector<DayFileSize> dayFiles;
};

struct LogState {
  std::optional<LogIdentity> log;
  std::string lastRecord;  // the 64 bytes before offset; empty at offset 0
  std::int64_t offset = 0;
  std::int64_t seen = 0;
  std::optional<PendingSplit> pending;
};

std::string formatState(const LogState& state);

struct ParsedState {
  std::optional<LogState> state;
  int badLine = 0;  // when state is empty: the line that is wrong (1 on)
};
ParsedState parseState(const std::string& text);

struct StateRead {
  LogState state;  // a fresh one when the file is missing
  int error = 0;   // errno of a file that cannot be read
  int badLine = 0;
  bool present = false;  // the file was there
};
StateRead readState(const std::string& path);

// Writes path + ".new", forces it to the storage, renames it over path and
// forces the directory; 0 or the errno value of the step that failed.
int writeState(const std::string& directory, const std::string& path, const LogState& state);
