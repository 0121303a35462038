// What caller-log-split knows of the part of the log it has split, so that
// it knows the log again wherever it lies, grown, moved, copied or cut back:
// the checksum of the split part up to a window, and a sum of each record of
// that window, the last records before the offset. An ordinary night reads
// only the window of what it split before; the whole part is read again only
// when the window differs or the log is another file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "checksum.h"

// The records kept in the window: 32 KiB of the log.
inline constexpr std::int64_t kWindowRecords = 512;

struct SplitIdentity {
  std::int64_t windowStart = 0;           // where the window begins
  LogChecksum beforeWindow;               // of the log's bytes 0 to windowStart
  std::vector<std::uint32_t> windowSums;  // of each record from windowStart to the offset

  // Where the split part ends.
  std::int64_t offset() const;
  bool operator==(const SplitIdentity&) const = default;
};

// The identity carried on as the split goes, record by record: it holds the
// window's own bytes, so that the records that leave the window go into the
// checksum before it.
class SplitTracker {
 public:
  // From an identity and the window's bytes (whole records, as many as it has sums).
  SplitTracker(SplitIdentity identity, std::vector<std::uint8_t> windowBytes);
  SplitTracker() : SplitTracker(SplitIdentity{}, {}) {}

  // The records that follow the offset, whole.
  void advance(std::span<const std::uint8_t> records);

  const SplitIdentity& identity() const { return identity_; }
  std::int64_t offset() const { return identity_.offset(); }

 private:
  SplitIdentity identity_;
  std::vector<std::uint8_t> window_;
};
