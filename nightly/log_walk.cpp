/*
 * Reads the log from the offset in chunks, has planChunk plan each and hands the plan to take,
 * until nothing more can be split or a call refuses.
 */
#include "log_walk.h"

#include <algorithm>
#include <vector>

#include "caller_log.h"

Outcome walkLog(const BoardLog& log, std::int64_t offset, bool settled,
                const std::function<Outcome(const ChunkPlan&, std::span<const std::uint8_t>)>& take,
                WalkEnd& end) {
  const auto record = static_cast<std::int64_t>(caller_log::kRecordBytes);
  const std::int64_t whole = log.wholeLength();
  std::vector<std::uint8_t> buffer;
  // A log split in part may go on with records of an entry already split; this holds for the first
  // chunk only.
  PieceKind leading = offset > 0 ? PieceKind::kContinuation : PieceKind::kNoEntry;
  for (std::int64_t position = offset;;) {
    const std::int64_t wanted =
        std::clamp<std::int64_t>(whole - position, 0, kScanRecords * record);
    // One buffer serves all chunks, so the bytes given to take last only for that call.
    buffer.resize(static_cast<std::size_t>(wanted));
    std::int64_t got = 0;
    if (auto refused = log.read(position, buffer, got)) return refused;
    // Drops a record read in part.
    got = got / record * record;
    ScanInput input;
    input.bytes = std::span(buffer).first(static_cast<std::size_t>(got));
    input.start = position;
    input.atLogEnd = position + got >= whole;
    input.pieceAtEnd = log.status().length % record != 0;
    input.settled = settled;
    input.leading = leading;
    ChunkPlan plan = planChunk(input);
    if (plan.end == position || (plan.oversizedEntry >= 0 && plan.pieces.empty())) {
      end.last = std::move(plan);
      return std::nullopt;
    }
    if (auto refused = take(plan, input.bytes)) return refused;
    position = plan.end;
    leading = PieceKind::kNoEntry;
    if (plan.oversizedEntry >= 0 || plan.waiting != Waiting::kNothing) {
      // These pieces went to take already; only the reason for stopping is passed on.
      plan.pieces.clear();
      end.last = std::move(plan);
      return std::nullopt;
    }
  }
}
