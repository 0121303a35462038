// How much of a log one night splits and in which chunks and pieces: the log
// is written as letters, one record each, walked from the offset by the
// run's own walk over a real file. S is a separator, / a date record whose
// key names no file, anything else another record; a number before a letter
// repeats it.
#include "log_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_log.h"
#include "caller_log.h"
#include "log_walk.h"
#include "scratch.h"

namespace {

// Turns a pattern into the bytes of a log, 64 to a record: 62 times the letter, or 62 asterisks
// for S, then CR LF. Digits gather into repeat until a letter uses them up, so "S3xS" gives a
// separator, three records of x and another separator. A repeat of 0 stands for no number written
// and gives one record.
std::string recordsOf(const std::string& pattern) {
  std::string bytes;
  long repeat = 0;
  for (char letter : pattern) {
    if (letter >= '0' && letter <= '9') {
      repeat = repeat * 10 + (letter - '0');
      continue;
    }
    const std::string text = letter == 'S' ? std::string(62, '*') : std::string(62, letter);
    for (long i = 0; i < (repeat == 0 ? 1 : repeat); ++i) bytes += text + "\r\n";
    repeat = 0;
  }
  // Being a multiple of 64 bytes, the result lets the cases count in records and the test multiply
  // by 64 to get offsets.
  return bytes;
}

// "E0-3 N3-5": each piece's kind and its records, from the log's start.
std::string piecesOf(const ChunkPlan& plan) {
  std::string text;
  for (const Piece& piece : plan.pieces) {
    // Indexed by the enum's numeric value, so the letters must keep the order in which the piece
    // kinds are declared. In the cases E is whole entries, N records before the first separator, C
    // records that go on the entry split last, L a separator without its date record, and R an
    // entry whose key names no file.
    const char* kinds = "ENCLR";
    // The end is exclusive: "E0-3 E3-7" is two pieces that meet at record 3, the first holding
    // records 0, 1 and 2.
    text += (text.empty() ? "" : " ") + std::string(1, kinds[static_cast<int>(piece.kind)]) +
            std::to_string(piece.start / 64) + "-" + std::to_string(piece.end / 64);
  }
  return text;
}

// Offsets here are in records, not bytes. The waiting record is compared just when something
// waits, and an oversized record of -1 means that no entry was too long.
struct ScanCase {
  const char* name;
  std::string pattern;
  bool settled;
  std::int64_t offsetRecords;
  std::vector<std::string> chunks;  // the pieces of each chunk
  Waiting waiting = Waiting::kNothing;
  std::int64_t waitingRecord = 0;
  std::int64_t oversizedRecord = -1;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, TakesWholeEntriesInChunksThatOneRunOfDiurnixTakes) {
  const ScanCase& c = GetParam();
  testing_support::ScratchDirectory scratch;
  testing_support::writeFile(scratch / "CALLER", recordsOf(c.pattern));
  // The walk reads through an opened BoardLog, so the pattern has to be on disk before this. An
  // Outcome that holds a value is a failure, hence the ASSERT_FALSE here and around walkLog.
  BoardLog log;
  ASSERT_FALSE(BoardLog::open((scratch / "CALLER").string(), log));
  std::vector<std::string> chunks;
  WalkEnd end;
  // The walk calls this once per chunk; returning nullopt lets it go on to the next one.
  auto take = [&](const ChunkPlan& plan, std::span<const std::uint8_t> bytes) -> Outcome {
    // The bytes handed over must reach from the first piece's start to the plan's end, or a caller
    // that copies the pieces out would read past them.
    EXPECT_GE(bytes.size(), static_cast<std::size_t>(plan.end - (plan.pieces.front().start)));
    chunks.push_back(piecesOf(plan));
    return std::nullopt;
  };
  ASSERT_FALSE(walkLog(log, c.offsetRecords * 64, c.settled, take, end));
  EXPECT_EQ(chunks, c.chunks);
  EXPECT_EQ(end.last.waiting, c.waiting);
  if (c.waiting != Waiting::kNothing) {
    EXPECT_EQ(end.last.waitingFrom, c.waitingRecord * 64);
  }
  // The -1 for none is compared as it is; multiplied like a real record number it would become
  // -64.
  EXPECT_EQ(end.last.oversizedEntry, c.oversizedRecord < 0 ? -1 : c.oversizedRecord * 64);
}

constexpr Waiting kSettling = Waiting::kSettling;
constexpr Waiting kDateRecord = Waiting::kDateRecord;

// The long cases sit on the limit of 32767 records to a run. S16382x and S16383x are 16383 + 16384
// = 32767 records and share a chunk; one x more makes 32768 and two chunks. An entry of 1 + 32767
// records is refused at its own start, and nothing behind it is taken, while a stretch of no entry
// may be cut anywhere, as 40000x is at 32767. A separator at the very end waits for its date
// record even when the log is settled.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ScanTest,
    testing::Values(
        ScanCase{"EmptyLog", "", true, 0, {}},
        ScanCase{"LastEntryWaitsWhileTheLogIsBusy", "SDx", false, 0, {}, kSettling, 0},
        ScanCase{"LastEntryTakenOnceStill", "SDx", true, 0, {"E0-3"}},
        ScanCase{"EntriesUpToTheLastSeparator", "SDxSDxxSD", false, 0, {"E0-3 E3-7"}, kSettling, 7},
        ScanCase{"RecordsBeforeTheFirstSeparatorPassedOver",
                 "xxSDxSD",
                 false,
                 0,
                 {"N0-2 E2-5"},
                 kSettling,
                 5},
        ScanCase{"RecordsOfNoEntryWaitWhileBusy", "xx", false, 0, {}, kSettling, 0},
        ScanCase{"RecordsOfNoEntryPassedOverOnceStill", "xx", true, 0, {"N0-2"}},
        ScanCase{
            "ASeparatorAtTheEndWaitsForItsDateRecord", "SDxS", true, 0, {"E0-3"}, kDateRecord, 3},
        ScanCase{"ASeparatorWithoutItsDateRecordIsSetAsideAlone",
                 "SSxSD",
                 false,
                 0,
                 {"L0-1 E1-3"},
                 kSettling,
                 3},
        ScanCase{"SeparatorsWithoutDateRecordsInARow", "SDSSSDx", true, 0, {"E0-2 L2-3 L3-4 E4-7"}},
        ScanCase{"AnEntryWhoseKeyNamesNoFileIsSetAside",
                 "SDxS/xSD",
                 false,
                 0,
                 {"E0-3 R3-6"},
                 kSettling,
                 6},
        ScanCase{"RecordsAtTheOffsetGoOnTheEntrySplitLast",
                 "SDxxxSDSD",
                 false,
                 3,
                 {"C3-5 E5-7"},
                 kSettling,
                 7},
        ScanCase{"RecordsAtTheOffsetWaitWhileBusy", "SDxxx", false, 3, {}, kSettling, 3},
        ScanCase{"FromTheOffsetOn", "SDxSDxSD", false, 3, {"E3-6"}, kSettling, 6},
        ScanCase{"TwoEntriesThatFillOneRun",
                 "S16382xS16383xS",
                 false,
                 0,
                 {"E0-16383 E16383-32767"},
                 kDateRecord,
                 32767},
        ScanCase{"OneRecordMoreMakesTwoRuns",
                 "S16383xS16383xS",
                 false,
                 0,
                 {"E0-16384", "E16384-32768"},
                 kDateRecord,
                 32768},
        ScanCase{"AnEntryLongerThanARunIsRefusedAfterThoseBefore",
                 "SxS32767xSx",
                 true,
                 0,
                 {"E0-2"},
                 Waiting::kNothing,
                 0,
                 2},
        ScanCase{
            "AnEntryOfExactlyARunIsTaken", "S32766xSx", false, 0, {"E0-32767"}, kSettling, 32767},
        ScanCase{"TwoEntriesOfTwentyThousandRecordsGoInTwoRuns",
                 "S19999xS19999xS",
                 false,
                 0,
                 {"E0-20000", "E20000-40000"},
                 kDateRecord,
                 40000},
        ScanCase{"ALongRunOfNoEntryIsPassedOverInPieces",
                 "40000x",
                 true,
                 0,
                 {"N0-32767", "N32767-40000"}},
        ScanCase{"RecordsAtTheOffsetLongerThanARunAreRefused",
                 "SD32769x",
                 true,
                 2,
                 {},
                 Waiting::kNothing,
                 0,
                 2}),
    [](const testing::TestParamInfo<ScanCase>& one) { return std::string(one.param.name); });

// Four asterisks are too few, a fifth may be followed by other text, and a blank in front of five
// spoils them.
TEST(Scan, ASeparatorIsFiveAsterisksAtTheStartOfARecord) {
  for (const auto& [text, separator] :
       std::vector<std::pair<std::string, bool>>{{"*****", true},
                                                 {"*****ABC", true},
                                                 {"****x", false},
                                                 {"*", false},
                                                 {" *****", false}}) {
    std::string record = text;
    // Blanks fill the text to a whole record, so that "*" fails for its missing asterisks and not
    // for a short span.
    record.resize(64, ' ');
    EXPECT_EQ(caller_log::isSeparator(
                  std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size())),
              separator)
        << text;
  }
}

}  // namespace
