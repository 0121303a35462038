/*
 * Puts the result of a run into one line for a person: what was split, what was set aside, and
 * what still waits and why. summaryOf collects the numbers from the Night and the last chunk's
 * plan, and needs state.seen to hold this run's view of the log already; summaryLine only words
 * them.
 */
#include "summary.h"

#include <ctime>

#include "caller_log.h"

namespace {

constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);

}  // namespace

// Only 1 takes the singular, so zero reads "0 records".
std::string counted(std::int64_t count, const std::string& one, const std::string& more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

std::string clockText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[64];
  if (::localtime_r(&time, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    // A time that cannot be converted or formatted is still told, as a bare count of seconds.
    return std::to_string(seconds) + " seconds after 1970";
  }
  return text;
}

std::string waitingText(const ChunkPlan& last, std::int64_t logWholeLength,
                        const Settling& settling) {
  const std::string from = " from byte " + std::to_string(last.waitingFrom);
  // Counts whole records: with records of 64 bytes, a wait from byte 640 in a log of 960 whole
  // bytes gives 320 / 64 = 5.
  const std::int64_t records = (logWholeLength - last.waitingFrom) / kRecord;
  switch (last.waiting) {
    case Waiting::kNothing:
      break;
    case Waiting::kSettling:
      return counted(records, "record", "records") + from +
             " wait until the log has been still for the settling time (" +
             clockText(settling.until) + ")";
    case Waiting::kDateRecord:
      return "the separator at byte " + std::to_string(last.waitingFrom) +
             " waits for its date record";
    case Waiting::kPieceOfARecord:
      return counted(records, "record", "records") + from +
             " wait: the log ends in a piece of a record, still being written";
  }
  // Empty when nothing waits, and summaryLine then leaves the clause out.
  return {};
}

Summary summaryOf(const Night& night, const ChunkPlan& last, const Settling& settling) {
  Summary summary;
  summary.entries = night.entries;
  summary.records = night.records;
  summary.dayFiles = static_cast<std::int64_t>(night.dayFilesTouched.size());
  summary.setAside = night.piecesSetAside;
  // Rounded down to a whole record, so a piece at the log's end is not counted: 1000 bytes become
  // 960 with records of 64 bytes.
  const std::int64_t whole = night.state.seen.length / kRecord * kRecord;
  summary.waiting = waitingText(last, whole, settling);
  return summary;
}

std::string summaryLine(const Summary& summary) {
  std::string line = "caller-log-split: ";
  // A run that only set pieces aside does not count as "nothing new": its line says "split 0
  // entries" and goes on to name the pieces.
  if (summary.entries == 0 && summary.setAside == 0) {
    line += "nothing new to split";
  } else {
    line += "split " + counted(summary.entries, "entry", "entries") + " (" +
            counted(summary.records, "record", "records") + ") into " +
            counted(summary.dayFiles, "day file", "day files");
    if (summary.setAside > 0) {
      line += ", set aside " + counted(summary.setAside, "piece", "pieces");
    }
  }
  if (!summary.waiting.empty()) line += "; " + summary.waiting;
  return line + "\n";
}
