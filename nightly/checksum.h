// Checksums of the log's records, by which a log is known again: the part
// already split, wherever the log now lies, and each record near the offset.
//
// LogChecksum runs over whole records, one after the other, and can be
// carried on from where it stopped: the checksum of bytes 0 to N, carried on
// over bytes N to M, is that of bytes 0 to M. Four 64-bit lanes take the
// eight words of each record in turn, two words each; the step that mixes a
// word into its lane can be undone for a known word, so two runs that differ
// in a single word never give the same lanes. It is no defence against a
// forger, only against chance: the board's user owns the log anyway.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class LogChecksum {
 public:
  LogChecksum();

  // Carries the checksum on over whole records.
  void add(std::span<const std::uint8_t> records);

  // 64 hexadecimal digits, and back.
  std::string text() const;
  static std::optional<LogChecksum> fromText(std::string_view text);

  bool operator==(const LogChecksum&) const = default;

 private:
  std::array<std::uint64_t, 4> lanes_;
};

// A short sum of one record (its 64 bytes), to tell which record of a run differs.
std::uint32_t recordSum(std::span<const std::uint8_t> record);
