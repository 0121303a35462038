#include "log_scan.h"

namespace {

constexpr std::string_view kSeparatorMark = "*****";

std::span<const std::uint8_t> recordAt(std::span<const std::uint8_t> bytes, std::int64_t index) {
  return bytes.subspan(static_cast<std::size_t>(index * kRecordBytes), kRecordBytes);
}

// Where each entry begins (record indexes), walked as DIURNIX walks: the
// record after a separator is its date record, never the next separator.
std::vector<std::int64_t> entryStarts(std::span<const std::uint8_t> bytes, std::int64_t records) {
  std::vector<std::int64_t> starts;
  std::int64_t index = 0;
  while (index < records && !isSeparator(recordAt(bytes, index))) ++index;
  while (index < records) {
    starts.push_back(index);
    index += 2;
    while (index < records && !isSeparator(recordAt(bytes, index))) ++index;
  }
  return starts;
}

}  // namespace

bool isSeparator(std::span<const std::uint8_t> record) {
  if (record.size() < kSeparatorMark.size()) return false;
  for (std::size_t i = 0; i < kSeparatorMark.size(); ++i) {
    if (record[i] != static_cast<std::uint8_t>(kSeparatorMark[i])) return false;
  }
  return true;
}

Range findRange(std::span<const std::uint8_t> bytes, std::int64_t offset, bool settled) {
  const auto records = static_cast<std::int64_t>(bytes.size()) / kRecordBytes;
  const std::vector<std::int64_t> starts = entryStarts(bytes, records);
  Range range;
  if (starts.empty()) {
    // Nothing but records of no entry: once the log is still, they are passed over for good.
    range.end = offset + (settled ? records * kRecordBytes : 0);
    return range;
  }
  // The entries to take end where the last one begins, or, once the log is
  // still, with the log; a lone separator at the end waits for its date record.
  std::int64_t endIndex = starts.back();
  if (settled && starts.back() < records - 1) endIndex = records;

  range.end = offset + starts.front() * kRecordBytes;
  Chunk chunk;
  auto finishChunk = [&] {
    if (chunk.entries > 0) range.chunks.push_back(chunk);
    chunk = Chunk{};
  };
  for (std::size_t i = 0; i < starts.size() && starts[i] < endIndex; ++i) {
    const std::int64_t begin = starts[i];
    const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] : endIndex;
    if (end - begin > kMaxRunRecords) {
      range.oversizedEntry = offset + begin * kRecordBytes;
      break;
    }
    if (chunk.entries > 0 &&
        (end * kRecordBytes + offset - chunk.start) / kRecordBytes > kMaxRunRecords) {
      finishChunk();
    }
    if (chunk.entries == 0) chunk.start = offset + begin * kRecordBytes;
    chunk.end = offset + end * kRecordBytes;
    chunk.entryStarts.push_back(offset + begin * kRecordBytes);
    ++chunk.entries;
    range.end = chunk.end;
  }
  finishChunk();
  return range;
}
