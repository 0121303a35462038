#include "chunk_split.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "caller_log.h"
#include "child_program.h"
#include "day_files.h"
#include "failure.h"
#include "file_system.h"
#include "put_back.h"
#include "staging_log.h"
#include "stop_request.h"
#include "summary.h"

namespace {

constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);

std::string rangeText(const PendingSplit& pending) {
  return "bytes " + std::to_string(pending.start) + " to " + std::to_string(pending.end) +
         " of the log";
}

// The log's bytes from to to, in the chunk's bytes, which begin at start.
std::span<const std::uint8_t> bytesOf(std::span<const std::uint8_t> bytes, std::int64_t start,
                                      std::int64_t from, std::int64_t to) {
  return bytes.subspan(static_cast<std::size_t>(from - start), static_cast<std::size_t>(to - from));
}

// The pieces that DIURNIX would refuse, appended to the set-aside file where
// it stood before the split.
int writeSetAside(const Night& night, const ChunkPlan& plan, std::span<const std::uint8_t> bytes,
                  std::int64_t start, std::int64_t size) {
  disk::OpenedFile opened = disk::openFile(
      night.setAsidePath, {disk::Access::kWriteOnly, disk::Creation::kIfMissing, false, 0644});
  if (opened.error != 0) return opened.error;
  auto at = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
  for (const Piece& piece : plan.pieces) {
    if (!isSetAside(piece.kind)) continue;
    const auto written =
        disk::writeAt(opened.handle.get(), bytesOf(bytes, start, piece.start, piece.end), at);
    if (written.error != 0) return written.error;
    at += static_cast<std::uint64_t>(written.bytes);
  }
  return opened.handle.close();
}

// The entries of the chunk into the staging log.
int writeStaging(StagingLog& staging, const ChunkPlan& plan, std::span<const std::uint8_t> bytes,
                 std::int64_t start) {
  if (int error = staging.make()) return error;
  // Entries that follow each other in the log go out in one write.
  std::int64_t from = -1, to = -1;
  for (const Piece& piece : plan.pieces) {
    if (piece.kind != PieceKind::kEntry) continue;
    if (piece.start != to) {
      if (from >= 0) {
        if (int error = staging.append(bytesOf(bytes, start, from, to))) return error;
      }
      from = piece.start;
    }
    to = piece.end;
  }
  return from >= 0 ? staging.append(bytesOf(bytes, start, from, to)) : 0;
}

// The one line of a piece set aside, once, when it is.
void tellSetAside(const Night& night, const Piece& piece) {
  const std::int64_t records = (piece.end - piece.start) / kRecord;
  const std::string where = " at byte " + std::to_string(piece.start) + " (" +
                            std::to_string(piece.end - piece.start) + " bytes)";
  std::string what;
  switch (piece.kind) {
    case PieceKind::kLoneSeparator:
      what = "the separator" + where +
             " has no date record after it, an entry the board did not "
             "finish";
      break;
    case PieceKind::kRefusedKey:
      what = "the entry" + where + " has the date key \"" + piece.dateKey +
             "\", which names no day file (DIURNIX would end with " +
             std::string(failure::message(piece.refusal)) + ")";
      break;
    default:
      what = counted(records, "record", "records") + where +
             " go on the entry before them, which was split already";
      break;
  }
  tell(Priority::kWarning, night.options.log, what + "; set aside in " + night.setAsidePath,
       "mend it there and split it by hand with DIURNIX if it is wanted; later runs do not "
       "tell it again");
}

// A stop asked for while the chunk was under way: its files put back, then
// the end by the signal.
[[noreturn]] void stopHere(Night& night) {
  if (auto refused = putPendingBack(night)) report(*refused);
  dieOfStopSignal();
}

// Puts the chunk back after a failure, at once where it can be (else the
// next run does), and gives the failure.
Refusal failed(Night& night, Refusal refusal) {
  (void)putPendingBack(night);
  endSplit();
  return refusal;
}

// What DIURNIX's end means for the chunk.
Outcome diurnixEnd(const Night& night, const child::ProgramEnd& end, const PendingSplit& pending) {
  const std::string again = rangeText(pending) +
                            " are split again on the next run, once the "
                            "cause is mended";
  if (end.startError != 0) {
    return Refusal{
        kStatusOwnFiles, night.diurnix, "cannot be run: " + reason(end.startError),
        "name a DIURNIX that can be found (see ENVIRONMENT in the manual page); " + again};
  }
  if (end.signal != 0) {
    return Refusal{kStatusOwnFiles, night.diurnix, "was ended by " + child::signalName(end.signal),
                   again};
  }
  if (end.exitStatus == 0) return std::nullopt;
  if (failure::isFailureCode(end.exitStatus)) {
    return Refusal{end.exitStatus, night.diurnix,
                   "ended with exit status " + std::to_string(end.exitStatus) + " (" +
                       std::string(failure::message(end.exitStatus)) + ")",
                   again};
  }
  std::string what = "ended with exit status " + std::to_string(end.exitStatus) +
                     ", which is none of DIURNIX's failure codes";
  if (end.exitStatus == 127) what += " (127: it, or a library it needs, could not be loaded)";
  return Refusal{kStatusOwnFiles, night.diurnix, what,
                 "run it by hand to see why (DIURNIX '?' shows its help screen); " + again};
}

}  // namespace

Outcome splitChunk(Night& night, const BoardLog& log, const ChunkPlan& plan,
                   std::span<const std::uint8_t> bytes, SplitTracker& tracker) {
  const std::int64_t start = tracker.offset();
  const auto chunk = bytes.first(static_cast<std::size_t>(plan.end - start));
  std::vector<std::string> names;
  std::unordered_set<std::string> named;
  bool setsAside = false;
  for (const Piece& piece : plan.pieces) {
    setsAside = setsAside || isSetAside(piece.kind);
    if (piece.kind == PieceKind::kEntry && named.insert(piece.dayFile).second) {
      names.push_back(piece.dayFile);
    }
  }
  if (names.empty() && !setsAside) {
    // Records that belong to no entry, passed over as DIURNIX passes over them.
    tracker.advance(chunk);
    night.state.split = tracker.identity();
    return std::nullopt;
  }

  PendingSplit pending{start, plan.end, {}, std::nullopt};
  std::vector<DayFileSize> setAside;
  FileProblem problem = recordSizes(night.dayDirectory, names, pending.dayFiles);
  if (problem.error == 0 && setsAside) {
    problem = recordSizes(night.dayDirectory, {kSetAsideName}, setAside);
    if (problem.error == 0) pending.setAsideSize = setAside.front().size;
  }
  if (problem.error != 0) {
    return fileRefusal(inDayDirectory(night, problem.name), "cannot be looked at", problem.error,
                       Use::kReadOurs, night.directoryName, "nothing was split");
  }
  // What the board wrote is on the storage before any state counts it split.
  if (!night.logSynced) {
    if (auto refused = log.sync()) return refused;
    night.logSynced = true;
  }

  // The chunk is under way from the moment its pending split may be on the
  // storage: a stop then puts it back before the run ends.
  beginSplit();
  night.state.pending = pending;
  // 2 syncs: the new state and the directory that renames it. The split's
  // record must be on the storage before DIURNIX writes a byte.
  if (auto refused = night.stateFile.save(night.state, "nothing was split")) {
    night.state.pending.reset();
    endSplit();
    return refused;
  }
  if (stopSignal() != 0) stopHere(night);

  const std::string keep = rangeText(pending) + " are split again on the next run";
  if (setsAside) {
    if (int error = writeSetAside(night, plan, bytes, start, *pending.setAsideSize)) {
      return failed(night, fileRefusal(night.setAsidePath, "cannot be written", error,
                                       Use::kWriteOurs, night.directoryName, keep));
    }
  }
  if (!pending.dayFiles.empty()) {
    // Not forced to the storage: a crash before the commit redoes the chunk
    // from the board's log, and DIURNIX reads it from the cache.
    StagingLog staging(night.stagingPath);
    if (int error = writeStaging(staging, plan, bytes, start)) {
      return failed(night, fileRefusal(night.stagingPath, "cannot be written", error,
                                       Use::kWriteOurs, night.directoryName, keep));
    }
    if (stopSignal() != 0) stopHere(night);
    const child::ProgramEnd end = child::runInDirectory(night.diurnix, night.dayDirectory);
    if (stopSignal() != 0) stopHere(night);
    if (auto refused = diurnixEnd(night, end, pending)) return failed(night, *refused);
    if (!staging.stillOurs()) {
      return failed(night, Refusal{kStatusOwnFiles, night.stagingPath,
                                   "was replaced by another file while DIURNIX split it",
                                   "see who writes in " + night.directoryName + "; " + keep});
    }
    if (int error = staging.remove()) {
      return failed(night, fileRefusal(night.stagingPath, "cannot be removed", error,
                                       Use::kWriteOurs, night.directoryName, keep));
    }
  }

  // D syncs, one a file written (and the set-aside file): each is on the
  // storage before the state says the chunk is done.
  if (FileProblem unsynced = syncFiles(night.dayDirectory, filesOf(pending)); unsynced.error != 0) {
    return failed(
        night, fileRefusal(inDayDirectory(night, unsynced.name), "cannot be forced to the storage",
                           unsynced.error, Use::kWriteOurs, night.directoryName, keep));
  }
  // 1 sync: the directory, for the day files made and the staging log
  // removed at once.
  if (int error = disk::syncDirectory(night.dayDirectory)) {
    return failed(night, fileRefusal(night.directoryName, "cannot be forced to the storage", error,
                                     Use::kWriteOurs, night.directoryName, keep));
  }

  // 2 syncs: the committed state and its directory.
  tracker.advance(chunk);
  night.state.split = tracker.identity();
  night.state.pending.reset();
  if (auto refused = night.stateFile.save(night.state,
                                          "the day files hold " + rangeText(pending) +
                                              ", which the next run puts back and splits again")) {
    endSplit();
    return refused;
  }
  endSplit();

  for (const Piece& piece : plan.pieces) {
    if (piece.kind == PieceKind::kEntry) {
      ++night.entries;
      night.records += (piece.end - piece.start) / kRecord;
    } else if (isSetAside(piece.kind)) {
      ++night.piecesSetAside;
      tellSetAside(night, piece);
    }
  }
  for (const std::string& name : names) {
    if (std::find(night.dayFilesTouched.begin(), night.dayFilesTouched.end(), name) ==
        night.dayFilesTouched.end()) {
      night.dayFilesTouched.push_back(name);
    }
  }
  return std::nullopt;
}
