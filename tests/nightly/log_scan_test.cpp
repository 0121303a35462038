// How much of a log one night splits and in which pieces: records are
// written as letters, S a separator, anything else another record.
#include "log_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record per letter; a number before a letter repeats it.
std::string recordsOf(const std::string& pattern) {
  // "S3x" gives a separator and three records of x, 256 bytes in all.
  std::string bytes;
  long repeat = 0;
  for (char letter : pattern) {
    // Digits add up from left to right, so 16382 is read as one number and not as five.
    if (letter >= '0' && letter <= '9') {
      repeat = repeat * 10 + (letter - '0');
      continue;
    }
    // 62 characters and the line end make the 64 bytes that the test divides by.
    const std::string text = letter == 'S' ? std::string(62, '*') : std::string(62, letter);
    for (long i = 0; i < (repeat == 0 ? 1 : repeat); ++i) bytes += text + "\r\n";
    // A number counts for the next letter only; 0 stands for no number and gives one record.
    repeat = 0;
  }
  return bytes;
}

struct ScanCase {
  const char* name;
  std::string pattern;
  // Whether the log has gone still: only then is the last entry, which no separator follows, taken
  // too.
  bool settled;
  std::int64_t offsetRecords;
  // The end is exclusive: {0, 3} is records 0, 1 and 2, and the next chunk may start at 3.
  std::vector<std::pair<std::int64_t, std::int64_t>> chunks;  // in records, from the log's start
  std::int64_t endRecords;
  std::int64_t oversizedRecord = -1;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, TakesWholeEntriesInPiecesOneRunOfDiurnixTakes) {
  const ScanCase& c = GetParam();
  const std::string bytes = recordsOf(c.pattern);
  const Range range =
      findRange(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                c.offsetRecords * 64, c.settled);
  std::vector<std::pair<std::int64_t, std::int64_t>> chunks;
  for (const Chunk& chunk : range.chunks) chunks.emplace_back(chunk.start / 64, chunk.end / 64);
  EXPECT_EQ(chunks, c.chunks);
  EXPECT_EQ(range.end, c.endRecords * 64);
  // -1 means no oversized entry and is compared as it is, not turned into bytes.
  EXPECT_EQ(range.oversizedEntry, c.oversizedRecord < 0 ? -1 : c.oversizedRecord * 64);
}

// The limit is tried from both sides: S16382x and S16383x are 16383 and 16384 records, together
// 32767 and one run, while one record more makes 32768 and two. In SxS32767xSx the entry at record
// 2 has 32768 by itself, so the range ends before it. A separator with nothing after it waits even
// in a settled log, since its date record may still come.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ScanTest,
    testing::Values(
        ScanCase{"EmptyLog", "", true, 0, {}, 0},
        ScanCase{"LastEntryWaitsWhileTheLogIsBusy", "SDx", false, 0, {}, 0},
        ScanCase{"LastEntryTakenOnceStill", "SDx", true, 0, {{0, 3}}, 3},
        ScanCase{"EntriesUpToTheLastSeparator", "SDxSDxxSD", false, 0, {{0, 7}}, 7},
        ScanCase{"RecordsBeforeTheFirstSeparatorPassedOver", "xxSDxSD", false, 0, {{2, 5}}, 5},
        ScanCase{"RecordsOfNoEntryWaitWhileBusy", "xx", false, 0, {}, 0},
        ScanCase{"RecordsOfNoEntryPassedOverOnceStill", "xx", true, 0, {}, 2},
        ScanCase{"LoneSeparatorWaitsForItsDateRecord", "SDxS", true, 0, {{0, 3}}, 3},
        ScanCase{"SeparatorAsDateRecordIsNoEntryStart", "SSxSD", false, 0, {{0, 3}}, 3},
        ScanCase{"FromTheOffsetOn", "SDxSDxSD", false, 10, {{10, 16}}, 16},
        ScanCase{"TwoEntriesThatFillOneRun", "S16382xS16383xS", false, 0, {{0, 32767}}, 32767},
        ScanCase{"OneRecordMoreMakesTwoRuns",
                 "S16383xS16383xS",
                 false,
                 0,
                 {{0, 16384}, {16384, 32768}},
                 32768},
        ScanCase{"AnEntryLongerThanARunIsRefusedAfterThoseBefore",
                 "SxS32767xSx",
                 true,
                 0,
                 {{0, 2}},
                 2,
                 2},
        ScanCase{"AnEntryOfExactlyARunIsTaken", "S32766xSx", false, 0, {{0, 32767}}, 32767}),
    [](const testing::TestParamInfo<ScanCase>& one) { return std::string(one.param.name); });

}  // namespace
