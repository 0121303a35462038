#include "log_identity.h"

#include <algorithm>
#include <vector>

#include "caller_log.h"

namespace {

constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);
// How much of the log a pass over it holds at a time.
constexpr std::int64_t kPassBytes = 1 << 20;

// Reads the log's bytes from to to; the bytes read may be fewer at its end.
Outcome readBytes(const BoardLog& log, std::int64_t from, std::int64_t to,
                  std::vector<std::uint8_t>& bytes) {
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)));
  std::int64_t got = 0;
  if (auto refused = log.read(from, bytes, got)) return refused;
  bytes.resize(static_cast<std::size_t>(got) / caller_log::kRecordBytes * caller_log::kRecordBytes);
  return std::nullopt;
}

// The log's bytes 0 to end, a piece at a time, to take.
template <typename Take>
Outcome passTo(const BoardLog& log, std::int64_t end, Take take) {
  std::vector<std::uint8_t> piece;
  for (std::int64_t at = 0; at < end; at += kPassBytes) {
    if (auto refused = readBytes(log, at, std::min(end, at + kPassBytes), piece)) return refused;
    take(std::span<const std::uint8_t>(piece));
  }
  return std::nullopt;
}

// The log's bytes 0 to end into the tracker.
Outcome trackTo(const BoardLog& log, std::int64_t end, SplitTracker& tracker) {
  tracker = SplitTracker();
  return passTo(log, end, [&](std::span<const std::uint8_t> piece) { tracker.advance(piece); });
}

// The checksum of the log's bytes 0 to end.
Outcome checksumTo(const BoardLog& log, std::int64_t end, LogChecksum& checksum) {
  checksum = LogChecksum();
  return passTo(log, end, [&](std::span<const std::uint8_t> piece) { checksum.add(piece); });
}

// Where the split goes on in a log that agrees with what was split up to
// agreed: there, if the log ends there or a new entry begins there; else
// where the entry that differs begins, which is then another visit than the
// one split. 0: nowhere before, a new log.
Outcome goOnFrom(const BoardLog& log, std::int64_t agreed, std::int64_t& from) {
  std::vector<std::uint8_t> record;
  from = agreed;
  if (agreed >= log.wholeLength()) return std::nullopt;
  for (std::int64_t at = agreed; at >= 0; at -= kRecord) {
    if (auto refused = readBytes(log, at, at + kRecord, record)) return refused;
    if (record.size() == caller_log::kRecordBytes && caller_log::isSeparator(record)) {
      from = at;
      return std::nullopt;
    }
  }
  from = 0;
  return std::nullopt;
}

void tellAnother(const Night& night, const BoardLog& log, bool sameFile) {
  const LogState& state = night.state;
  std::string what = sameFile && log.wholeLength() < state.offset()
                         ? "is shorter than the part already split"
                         : "is another log than the one split last time";
  const std::int64_t unsplit = state.seen.length - state.offset();
  if (unsplit > 0) {
    what += ", and at least " + std::to_string(unsplit) + " bytes of the old one were never split";
  }
  tell(Priority::kWarning, night.options.log, what, "the log is split from its start now");
}

}  // namespace

Outcome knowTheLog(Night& night, const BoardLog& log, SplitTracker& tracker, KnownLog& known,
                   bool tellLines) {
  LogState& state = night.state;
  const FileId here{log.status().device, log.status().inode};
  const std::int64_t offset = state.offset();
  const std::int64_t length = log.wholeLength();
  known = {};
  auto startAnew = [&]() -> Outcome {
    known.verdict = Verdict::kAnother;
    if (tellLines) tellAnother(night, log, state.file == here);
    state.legacy.reset();
    tracker = SplitTracker();
    state.split = tracker.identity();
    state.file = here;
    return std::nullopt;
  };

  if (offset == 0) {
    state.legacy.reset();
    tracker = SplitTracker();
    state.split = tracker.identity();
    state.file = here;
    return std::nullopt;
  }

  if (state.legacy) {
    // A state of the earlier version: its own rule decides, once; the log
    // then gets its identity in today's form.
    std::vector<std::uint8_t> first, last;
    if (length >= offset) {
      if (auto refused = readBytes(log, 0, kRecord, first)) return refused;
      if (auto refused = readBytes(log, offset - kRecord, offset, last)) return refused;
    }
    const LegacyIdentity& legacy = *state.legacy;
    const bool same = state.file == here && length >= offset &&
                      std::string(first.begin(), first.end()) == legacy.firstRecord &&
                      std::string(last.begin(), last.end()) == legacy.lastRecord;
    if (!same) return startAnew();
    if (auto refused = trackTo(log, offset, tracker)) return refused;
    known.verdict = Verdict::kSame;
    state.legacy.reset();
    state.split = tracker.identity();
    state.file = here;
    return std::nullopt;
  }

  // The window, as far as the log holds it.
  const SplitIdentity& split = state.split;
  std::vector<std::uint8_t> window;
  if (auto refused = readBytes(log, split.windowStart, std::min(offset, length), window)) {
    return refused;
  }
  std::size_t agreeing = 0;
  while (agreeing < split.windowSums.size() &&
         (agreeing + 1) * caller_log::kRecordBytes <= window.size() &&
         recordSum(std::span(window).subspan(agreeing * caller_log::kRecordBytes,
                                             caller_log::kRecordBytes)) ==
             split.windowSums[agreeing]) {
    ++agreeing;
  }
  const bool windowAgrees = agreeing == split.windowSums.size();
  if (windowAgrees && state.file == here) {
    known.verdict = Verdict::kSame;
    tracker = SplitTracker(split, window);
    return std::nullopt;
  }

  // The whole part before the window, only now.
  LogChecksum before;
  if (length < split.windowStart) return startAnew();
  if (auto refused = checksumTo(log, split.windowStart, before)) return refused;
  if (before != split.beforeWindow) return startAnew();
  if (windowAgrees) {
    known.verdict = Verdict::kMoved;
    if (tellLines) {
      tell(Priority::kNotice, night.options.log,
           "is another file than the one split last time, but its first " + std::to_string(offset) +
               " bytes are the bytes split: the log was moved or copied, and is taken as the "
               "same log",
           "it is split on from there");
    }
    tracker = SplitTracker(split, window);
    state.file = here;
    return std::nullopt;
  }

  known.agreed = split.windowStart + static_cast<std::int64_t>(agreeing) * kRecord;
  std::int64_t from = 0;
  if (auto refused = goOnFrom(log, known.agreed, from)) return refused;
  if (from == 0) return startAnew();
  known.verdict = Verdict::kCutBack;
  if (tellLines) {
    tell(Priority::kWarning, night.options.log,
         "holds only its first " + std::to_string(known.agreed) + " bytes of the " +
             std::to_string(offset) +
             " already split: it was cut back (a power cut, or a restore) or written anew from "
             "there",
         "what it holds of them is not split again; the split goes on from byte " +
             std::to_string(from));
  }
  if (auto refused = trackTo(log, from, tracker)) return refused;
  state.split = tracker.identity();
  state.file = here;
  return std::nullopt;
}
