/*
 * Works out what a run would do with the log and prints it, as a status report or a dry run.
 * lookAtTheLog loads the saved state, has knowTheLog compare the log with it, and walks the log
 * from the tracker's offset. For each chunk, count adds the plan's pieces to one Counts, from
 * which the lines are then made. The text gathers in one string that is written at the end, so a
 * refusal on the way leaves none of it on standard output.
 */
#include "look.h"

#include <map>
#include <string>
#include <vector>

#include "board_log.h"
#include "caller_log.h"
#include "child_program.h"
#include "day_files.h"
#include "layout.h"
#include "log_identity.h"
#include "log_walk.h"
#include "settling.h"
#include "stream_write.h"
#include "summary.h"

namespace {

constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);

// The division drops an incomplete record: with 64-byte records, 130 bytes count as 2 records.
std::string bytesAndRecords(std::int64_t bytes) {
  return counted(bytes, "byte", "bytes") + " (" + counted(bytes / kRecord, "record", "records") +
         ")";
}

// What a run would do now, counted.
struct Counts {
  // The totals run over all chunks of the walk.
  std::int64_t entries = 0, records = 0, setAside = 0, setAsideRecords = 0;
  std::vector<std::string> dayFiles;          // in the order the split meets them
  std::map<std::string, std::int64_t> added;  // records each day file gets
  std::vector<std::string> setAsideLines;
};

// Adds one chunk's plan to the totals. Pieces that are neither entries nor set aside are left out.
// It returns no refusal, so the walk goes on.
Outcome count(Counts& counts, const ChunkPlan& plan) {
  for (const Piece& piece : plan.pieces) {
    const std::int64_t records = (piece.end - piece.start) / kRecord;
    if (piece.kind == PieceKind::kEntry) {
      ++counts.entries;
      counts.records += records;
      // Must come before the next line, whose [] creates the key; the other way round no name
      // would reach dayFiles.
      if (!counts.added.contains(piece.dayFile)) counts.dayFiles.push_back(piece.dayFile);
      counts.added[piece.dayFile] += records;
    } else if (isSetAside(piece.kind)) {
      ++counts.setAside;
      counts.setAsideRecords += records;
      const std::string where = "byte " + std::to_string(piece.start) + " (" +
                                counted(records, "record", "records") + "): ";
      // The last text serves any set-aside kind not named before it, so a new kind needs its own
      // arm here.
      counts.setAsideLines.push_back(
          where + (piece.kind == PieceKind::kLoneSeparator ? "a separator without its date record"
                   : piece.kind == PieceKind::kRefusedKey
                       ? "an entry whose date key \"" + piece.dateKey + "\" names no day file"
                       : "records that go on an entry split already"));
    }
  }
  return std::nullopt;
}

// A day file's size as a run would find it: after the put-back of a pending split.
std::int64_t sizeNow(const Night& night, const std::string& name) {
  // A pending split may have left the file longer than it was, so the recorded size counts and not
  // the one on disk. A file that was not there counts as 0 bytes.
  if (night.state.pending) {
    for (const DayFileSize& day : night.state.pending->dayFiles) {
      if (day.name == name) return day.size == kNoFile ? 0 : day.size;
    }
  }
  const disk::FileStatus status = disk::statusOfEntry(inDayDirectory(night, name));
  // A file whose status cannot be had, such as one not made yet, counts as empty.
  return status.error == 0 ? status.length : 0;
}

// Scripts may rely on how these values begin, so only the words after that are free to change.
// Growth is used for kSame alone, where 0 or less adds nothing.
std::string knownAs(const KnownLog& known, std::int64_t offset, std::int64_t growth) {
  switch (known.verdict) {
    case Verdict::kFresh:
      return offset == 0 ? "new: nothing of it split yet" : "new";
    case Verdict::kSame:
      return "the same log" + (growth > 0 ? ", grown by " + counted(growth, "byte", "bytes") : "");
    case Verdict::kMoved:
      return "moved: another file than the one split last time, holding the part split";
    case Verdict::kCutBack:
      return "cut back: it holds only " + std::to_string(known.agreed) +
             " bytes of the part split; a run goes on from byte " + std::to_string(offset);
    // Leaves the switch for the return below. A verdict without a case of its own would also end
    // there and be called another log.
    case Verdict::kAnother:
      break;
  }
  return "another log: a run splits it from its start";
}

// The pending line's value.
std::string pendingText(const std::optional<PendingSplit>& pending) {
  if (!pending) return "none";
  return "bytes " + std::to_string(pending->start) + " to " + std::to_string(pending->end) +
         ", put back by the next run";
}

void say(std::string& out, const std::string& name, const std::string& value) {
  out += name + ": " + value + "\n";
}

}  // namespace

int lookAtTheLog(Night& night, Request request) {
  const bool status = request == Request::kStatus;
  auto refuse = [](const Refusal& refusal) {
    report(refusal);
    return refusal.status;
  };
  // The layout is checked before anything else, and the state is loaded before the staging check,
  // which depends on whether a split is pending.
  if (auto refused = checkLayout(night)) return refuse(*refused);
  if (auto refused = runAsOwner(night, true)) return refuse(*refused);
  if (auto refused = night.stateFile.load(night.state)) return refuse(*refused);
  // A stranger's CALLER stops a run before it looks at the log; one that a
  // split left pending goes with the put-back.
  if (!status && !night.state.pending) {
    if (auto refused = checkStaging(night)) return refuse(*refused);
  }

  std::string out;
  // Copied before knowTheLog is given night, so the report tells what the last run left, whatever
  // that call does to the state.
  const std::int64_t splitBefore = night.state.offset();
  const SeenLog seenBefore = night.state.seen;
  const std::optional<PendingSplit> pending = night.state.pending;
  if (status) say(out, "log", night.options.log);
  BoardLog log;
  if (auto refused = BoardLog::open(night.options.log, log)) {
    // A log that cannot be opened stops a dry run, but for --status it is itself an answer: the
    // lines that need no log are printed and the status is kStatusDone.
    if (!status) return refuse(*refused);
    say(out, "log file", refused->status == kStatusLogMissing ? "missing" : refused->what);
    say(out, "split", bytesAndRecords(splitBefore));
    say(out, "pending", pendingText(pending));
    streams::writeAll(1, out);
    return kStatusDone;
  }
  SplitTracker tracker;
  KnownLog known;
  if (auto refused = knowTheLog(night, log, tracker, known, false)) return refuse(*refused);
  // Compares the log as it is now with what the last run saw; the result decides whether the walk
  // may treat the log's end as settled.
  const Settling settling =
      settlingOf(log.status(), seenBefore, night.options.settleMinutes, child::wallClock());
  Counts counts;
  WalkEnd end;
  // Counting needs only the plan, so the log's bytes go unused.
  auto take = [&](const ChunkPlan& plan, std::span<const std::uint8_t>) {
    return count(counts, plan);
  };
  // Starts at the tracker's offset and not at splitBefore: for a log cut back or replaced, a run
  // does not go on from the old place.
  if (auto refused = walkLog(log, tracker.offset(), settling.settled, take, end)) {
    return refuse(*refused);
  }
  std::string waiting = waitingText(end.last, log.wholeLength(), settling);
  // Takes the place of the waiting text, since an entry too long holds up all that follows it.
  if (end.last.oversizedEntry >= 0) {
    waiting = "the entry at byte " + std::to_string(end.last.oversizedEntry) +
              " is longer than one run of DIURNIX takes; nothing after it is split";
  }
  const std::string splitCounts =
      counted(counts.entries, "entry", "entries") + " (" +
      counted(counts.records, "record", "records") + ") into " +
      counted(static_cast<std::int64_t>(counts.dayFiles.size()), "day file", "day files");
  if (status) {
    say(out, "log file",
        "device " + std::to_string(log.status().device) + ", inode " +
            std::to_string(log.status().inode));
    const std::int64_t offset = tracker.offset();
    // Growth is measured from the old offset: 640 bytes split and a log of 832 give 192. The "new"
    // line below uses the offset a run would start from.
    say(out, "known as", knownAs(known, offset, log.wholeLength() - splitBefore));
    say(out, "split", bytesAndRecords(offset));
    say(out, "new", bytesAndRecords(log.wholeLength() - offset));
    say(out, "to split", splitCounts);
    say(out, "to set aside",
        counted(counts.setAside, "piece", "pieces") + " (" +
            counted(counts.setAsideRecords, "record", "records") + ")");
    say(out, "waiting", waiting.empty() ? "nothing" : waiting);
    say(out, "pending", pendingText(pending));
    say(out, "seen",
        seenBefore.since == 0 ? "never"
                              : counted(seenBefore.length, "byte", "bytes") + ", last changed " +
                                    clockText(seenBefore.modified.tv_sec) + ", found so since " +
                                    clockText(seenBefore.since));
  } else {
    if (pending) {
      say(out, "would put back",
          "bytes " + std::to_string(pending->start) + " to " + std::to_string(pending->end) +
              " of an unfinished split");
    }
    say(out, "would split", splitCounts);
    for (const std::string& name : counts.dayFiles) {
      // An incomplete record at the day file's end is not counted: with 64-byte records, 200 bytes
      // round down to 192, and two records more make 320.
      const std::int64_t after =
          sizeNow(night, name) / kRecord * kRecord + counts.added[name] * kRecord;
      say(out, "day file " + name,
          counted(counts.added[name], "record", "records") + ", " +
              counted(after, "byte", "bytes") + " after");
    }
    for (const std::string& line : counts.setAsideLines) say(out, "would set aside", line);
    // Unlike --status, a dry run leaves this line out when nothing waits.
    if (!waiting.empty()) say(out, "waiting", waiting);
  }
  streams::writeAll(1, out);
  return kStatusDone;
}
