#include "log_scan.h"

#include "caller_log.h"

namespace {

using caller_log::kMaxRunRecords;
constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);

struct Walk {
  const ScanInput& input;
  std::int64_t records;
  ChunkPlan plan;
  std::int64_t taken = 0;  // records in the chunk so far

  std::span<const std::uint8_t> record(std::int64_t index) const {
    return input.bytes.subspan(static_cast<std::size_t>(index) * caller_log::kRecordBytes,
                               caller_log::kRecordBytes);
  }
  bool separatorAt(std::int64_t index) const { return caller_log::isSeparator(record(index)); }
  std::int64_t byteOf(std::int64_t index) const { return input.start + index * kRecord; }

  // The next separator from index on, or the number of records.
  std::int64_t nextSeparator(std::int64_t index) const {
    while (index < records && !separatorAt(index)) ++index;
    return index;
  }

  // Adds the piece of records first to end; false when the chunk is full.
  bool take(std::int64_t first, std::int64_t end, Piece piece) {
    if (taken + end - first > kMaxRunRecords) return false;
    taken += end - first;
    piece.start = byteOf(first);
    piece.end = byteOf(end);
    plan.end = piece.end;
    plan.pieces.push_back(std::move(piece));
    return true;
  }

  void wait(std::int64_t from) {
    plan.waiting = input.pieceAtEnd ? Waiting::kPieceOfARecord : Waiting::kSettling;
    plan.waitingFrom = byteOf(from);
  }

  void oversized(std::int64_t index) { plan.oversizedEntry = byteOf(index); }

  Piece entryAt(std::int64_t index) const {
    const auto* text = reinterpret_cast<const char*>(record(index + 1).data());
    const std::string_view key = caller_log::dateKeyOf({text, caller_log::kTextBytes});
    caller_log::DayFileName day = caller_log::dayFileName(key);
    if (day.refusal != 0) return {0, 0, PieceKind::kRefusedKey, {}, std::string(key), day.refusal};
    return {0, 0, PieceKind::kEntry, std::move(day.name), {}, 0};
  }

  // The records before the first separator: passed over (a long run of them
  // in pieces), or set aside as records that go on an entry split already.
  // False when the chunk ends with them.
  bool takeLeading(std::int64_t separator) {
    const Piece leading{0, 0, input.leading, {}, {}, 0};
    if (separator < records) return take(0, separator, leading);
    if (input.atLogEnd && !input.settled) {
      wait(0);
    } else if (input.leading == PieceKind::kNoEntry) {
      take(0, std::min(records, kMaxRunRecords), leading);
    } else if (!input.atLogEnd || records > kMaxRunRecords) {
      oversized(0);
    } else {
      take(0, records, leading);
    }
    return false;
  }

  void run() {
    plan.end = input.start;
    std::int64_t index = nextSeparator(0);
    if (index > 0 && !takeLeading(index)) return;
    while (index < records) {
      if (index + 1 == records) {
        // A separator at the end: at the log's end, it waits for its date record.
        if (input.atLogEnd) {
          plan.waiting = Waiting::kDateRecord;
          plan.waitingFrom = byteOf(index);
        }
        return;
      }
      if (separatorAt(index + 1)) {
        if (!take(index, index + 1, Piece{0, 0, PieceKind::kLoneSeparator, {}, {}, 0})) return;
        ++index;
        continue;
      }
      const std::int64_t end = nextSeparator(index + 2);
      if (end == records && !input.atLogEnd) {
        // Where it ends is beyond the bytes: the next chunk begins with it,
        // unless it fills them all.
        if (index == 0 && records > kMaxRunRecords) oversized(index);
        return;
      }
      if (end == records && !input.settled) {
        wait(index);
        return;
      }
      if (end - index > kMaxRunRecords) {
        oversized(index);
        return;
      }
      if (!take(index, end, entryAt(index))) return;
      index = end;
    }
  }
};

}  // namespace

ChunkPlan planChunk(const ScanInput& input) {
  Walk walk{input, static_cast<std::int64_t>(input.bytes.size()) / kRecord, {}};
  walk.run();
  return walk.plan;
}

bool isSetAside(PieceKind kind) {
  return kind == PieceKind::kContinuation || kind == PieceKind::kLoneSeparator ||
         kind == PieceKind::kRefusedKey;
}
