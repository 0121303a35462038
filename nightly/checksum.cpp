/*
 * Mixes the 64-bit words of log records into sums: LogChecksum keeps four running lanes, which can
 * be written as text and read back, and recordSum folds one record into 32 bits. Both go through
 * the same word reading and mixing, so changing those steps or the constants makes earlier sums
 * stop matching.
 */
#include "checksum.h"

#include <bit>
#include <charconv>

#include "caller_log.h"

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr std::size_t kWordsPerRecord = caller_log::kRecordBytes / 8;

// Little-endian whatever the machine, so that a state file moves with its log.
std::uint64_t wordAt(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
  return word;
}

// Odd multipliers and a rotation: for a given lane, a different word always
// gives a different lane, and so does a different lane for a given word.
std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t avalanche(std::uint64_t value) {
  value ^= value >> 33;
  value *= kPrime2;
  value ^= value >> 29;
  value *= kPrime3;
  return value ^ (value >> 32);
}

}  // namespace

LogChecksum::LogChecksum() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void LogChecksum::add(std::span<const std::uint8_t> records) {
  // A partial record at the end is ignored. Eight words a record is a multiple of four lanes, so
  // each call can start again at lane 0 and still carry on correctly.
  const std::size_t words = records.size() / caller_log::kRecordBytes * kWordsPerRecord;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint64_t& lane = lanes_[i % lanes_.size()];
    lane = mix(lane, wordAt(records.data() + i * 8));
  }
}

std::string LogChecksum::text() const {
  std::string text;
  for (std::uint64_t lane : lanes_) {
    char digits[17];
    auto [end, error] = std::to_chars(digits, digits + 16, lane, 16);
    // to_chars writes no leading zeros: a lane of 0x1f gives two digits and needs 14 zeros before
    // them.
    text.append(16 - static_cast<std::size_t>(end - digits), '0');
    text.append(digits, end);
  }
  return text;
}

std::optional<LogChecksum> LogChecksum::fromText(std::string_view text) {
  LogChecksum checksum;
  if (text.size() != 64) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const char* first = text.data() + i * 16;
    // Checked first because the result of from_chars is not looked at; upper case is refused, as
    // text() writes lower case only.
    for (const char* c = first; c < first + 16; ++c) {
      if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return std::nullopt;
    }
    std::from_chars(first, first + 16, checksum.lanes_[i], 16);
  }
  return checksum;
}

std::uint32_t recordSum(std::span<const std::uint8_t> record) {
  std::uint64_t sum = kPrime3;
  for (std::size_t i = 0; i < kWordsPerRecord; ++i) {
    sum = mix(sum, wordAt(record.data() + i * 8));
  }
  // The cast keeps the low 32 bits, so avalanche first folds the high bits into them.
  return static_cast<std::uint32_t>(avalanche(sum));
}
