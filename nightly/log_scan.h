// The caller log read as DIURNIX reads it (caller_log.h), a chunk at a time:
// which of its pieces can be split now, which are set aside because DIURNIX
// would refuse them, and why the rest waits. A chunk holds at most 32767
// records, the most that one run of DIURNIX takes, and ends where an entry
// ends, so that every entry goes whole to one run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class PieceKind {
  kEntry,          // an entry, handed to DIURNIX
  kNoEntry,        // records before the log's first separator, passed over as DIURNIX does
  kContinuation,   // records at the offset that go on an entry already split: set aside
  kLoneSeparator,  // a separator followed by another one, an entry without its date record: set
                   // aside
  kRefusedKey,     // an entry whose date key names no day file: set aside
};

struct Piece {
  std::int64_t start = 0, end = 0;  // bytes of the log
  PieceKind kind = PieceKind::kEntry;
  std::string dayFile;  // of an entry
  std::string dateKey;  // of an entry whose key is refused, as it stands
  int refusal = 0;      // and the failure code DIURNIX would end with
};

// Why the log's end is not taken now.
enum class Waiting {
  kNothing,
  kSettling,        // the last entry, or records at the end, may still grow
  kDateRecord,      // a separator at the end waits for its date record
  kPieceOfARecord,  // the log ends in a piece shorter than a record
};

struct ChunkPlan {
  std::int64_t end = 0;  // the chunk covers the bytes from the scan's start to here
  std::vector<Piece> pieces;
  std::int64_t oversizedEntry = -1;  // an entry longer than one run of DIURNIX begins here
  Waiting waiting = Waiting::kNothing;
  std::int64_t waitingFrom = 0;  // where what waits begins
};

struct ScanInput {
  std::span<const std::uint8_t> bytes;  // whole records of the log from start on
  std::int64_t start = 0;
  bool atLogEnd = false;                    // the bytes run to the log's last whole record
  bool pieceAtEnd = false;                  // after which the log ends in a piece of a record
  bool settled = false;                     // the log has been still for the settling time
  PieceKind leading = PieceKind::kNoEntry;  // what records before a separator are
};

// The bytes to read for one chunk: one record more than a chunk may hold,
// to see where its last entry ends.
inline constexpr std::int64_t kScanRecords = 32768;

ChunkPlan planChunk(const ScanInput& input);

// Whether a piece is kept in the set-aside file.
bool isSetAside(PieceKind kind);
