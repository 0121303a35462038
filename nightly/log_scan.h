// The caller log read as DIURNIX reads it: records of 64 bytes, entries that
// each begin with a separator record (its text begins with "*****") followed
// by the entry's date record, whatever that holds. Finds how much of the log
// can be split now, in pieces that one run of DIURNIX can take.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::int64_t kRecordBytes = 64;
// The most records one run of DIURNIX counts in its log.
inline constexpr std::int64_t kMaxRunRecords = 32767;

bool isSeparator(std::span<const std::uint8_t> record);

// A piece of the log for one run of DIURNIX, in bytes of the log: it begins
// with a separator and ends where the next entry begins (or the range ends).
struct Chunk {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t entries = 0;
  std::vector<std::int64_t> entryStarts;  // the byte offset of each entry's separator
};

struct Range {
  std::int64_t end = 0;  // where the log is split up to once every chunk is done
  std::vector<Chunk> chunks;
  std::int64_t oversizedEntry =
      -1;  // offset of an entry too long for one run; the range ends there
};

// bytes: the log's whole records from offset on (offset is 0 or where an
// entry begins). Records before the first separator belong to no entry and
// are passed over, as DIURNIX passes over them. The last entry is taken
// only when settled (the log has been still long enough and ends in a whole
// record) and holds more than its separator; else it waits for the next run.
Range findRange(std::span<const std::uint8_t> bytes, std::int64_t offset, bool settled);
