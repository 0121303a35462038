// Whole runs of DIURNIX that end at the closing screen: which records go to
// which day file, byte for byte, and what is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"
#include "splitter_test_support.h"

namespace {

using splitter_tests::dayRecords;
using splitter_tests::runDiurnix;
using testing_support::filesIn;
using testing_support::logRecord;
using testing_support::logRecords;
using testing_support::ScratchDirectory;
using testing_support::writeFile;
using Files = std::map<std::string, std::string>;
using namespace std::string_view_literals;

// One row of the parameterised test: the directory before the run and the day files expected after
// it. The log has no entry in after, because the test itself adds it, unchanged, to what it
// expects.
struct SplitCase {
  const char* name;
  std::string log;
  Files before;            // day files present before the run
  Files after;             // day files after it
  // Most rows stop before this field, and its empty default then stands for the scratch directory
  // itself.
  std::string below = {};  // where the run works, below the scratch directory
};

// A day file of 3 whole records.
const std::string kThreeRecords = dayRecords({"old 1", "old 2", "old 3"});

// An entry starts at a record that begins with five asterisks, and the first eight characters of
// the record after it name the day file. Records before the first separator go nowhere, and so
// does a separator at the very end, which has no date record. In the 200-byte case three records
// of 64 bytes make 192, so the new ones start at offset 192 and cover the 8 bytes of the piece.
// The sv suffix keeps a zero byte in a terminator, where a plain C string would end.
std::vector<SplitCase> splitCases() {
  return {
      {"EntriesInLogOrderWithCrLfWhateverTheLogHeld",
       logRecords({"left from the last log", "**** four asterisks are no separator"}) +
           logRecord("***** Node 1 *****", "\n\0"sv) +
           logRecord("12-13-88 (10:42) first", "\x1A\x1A") + logRecord("Name: A CALLER", "  ") +
           logRecord("Logged off", "\r\r") + logRecord("*****", "\n ") +
           logRecord("12-14-88 (11:00) second") +
           logRecord("\tTabbed\x01 text \xB0\xDB", "\0\0"sv) + logRecord("***** Node 2") +
           logRecord("12-13-88 (23:59) third, same date") + logRecord("Carrier lost"),
       {},
       {{"12-13-88",
         dayRecords({"***** Node 1 *****", "12-13-88 (10:42) first", "Name: A CALLER", "Logged off",
                     "***** Node 2", "12-13-88 (23:59) third, same date", "Carrier lost"})},
        {"12-14-88",
         dayRecords({"*****", "12-14-88 (11:00) second", "\tTabbed\x01 text \xB0\xDB"})}}},
      {"ASeparatorAsTheLastRecordIsWrittenNowhere",
       logRecords({"***** one", "12-13-88", "Logged off", "***** last"}),
       {},
       {{"12-13-88", dayRecords({"***** one", "12-13-88", "Logged off"})}}},
      {"ASeparatorAndDateAsTheLastTwoRecords",
       logRecords({"***** one", "12-13-88", "***** two", "12-14-88"}),
       {},
       {{"12-13-88", dayRecords({"***** one", "12-13-88"})},
        {"12-14-88", dayRecords({"***** two", "12-14-88"})}}},
      {"ALogWithoutSeparatorWritesNothing", logRecords({"no", "entry", "here"}), {}, {}},
      {"AnEmptyLogWritesNothing", "", {}, {}},
      {"ATrailingPieceOfTheLogIsNoRecord",
       logRecords({"***** one", "12-13-88"}) + "Logged off, cut short",
       {},
       {{"12-13-88", dayRecords({"***** one", "12-13-88"})}}},
      {"ADayFileOfThreeRecordsReceivesFromRecordFour",
       logRecords({"***** new", "12-13-88 new"}),
       {{"12-13-88", kThreeRecords}},
       {{"12-13-88", kThreeRecords + dayRecords({"***** new", "12-13-88 new"})}}},
      {"TheEightBytesOfA200ByteDayFileAreOverwritten",
       logRecords({"***** new", "12-13-88 new"}),
       {{"12-13-88", kThreeRecords + "PARTIAL!"}},
       {{"12-13-88", kThreeRecords + dayRecords({"***** new", "12-13-88 new"})}}},
      {"ACurrentDirectoryOfAPathOver255Bytes",
       logRecords({"***** one", "12-13-88", "Logged off"}),
       {},
       {{"12-13-88", dayRecords({"***** one", "12-13-88", "Logged off"})}},
       std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c')},
  };
}

// GoogleTest finds this overload by the argument's namespace and prints the name, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SplitCase& test, std::ostream* out) {
  *out << test.name;
}

// GoogleTest appends this to the test's name, so each row needs a unique name of letters and
// digits only.
std::string caseName(const testing::TestParamInfo<SplitCase>& test) {
  return test.param.name;
}

class SplitRun : public testing::TestWithParam<SplitCase> {};

// Builds the directory of one row, runs the program in it and compares every file there, so that a
// stray day file fails the test as surely as a wrong byte.
TEST_P(SplitRun, LeavesTheDayFilesAndTheLogAsExpected) {
  const SplitCase& split = GetParam();
  ScratchDirectory scratch;
  const std::filesystem::path work = scratch / split.below;
  // Makes all the missing levels of the long path, and does nothing when the directory is already
  // there.
  std::filesystem::create_directories(work);
  writeFile(work / "CALLER", split.log);
  for (const auto& [name, bytes] : split.before) writeFile(work / name, bytes);

  auto run = runDiurnix(work);

  EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
  Files expected = split.after;
  expected["CALLER"] = split.log;
  EXPECT_EQ(filesIn(work), expected);
  EXPECT_TRUE(run.output.ends_with(std::string(splitter_tests::kThanks) + "\r\n\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitRun, testing::ValuesIn(splitCases()), caseName);

// The first run leaves the log in place, so the second splits the same entries again and appends
// them behind the first copies.
TEST(SplitRunTwice, GivesEveryEntryTwiceAndLeavesTheLogAsItWas) {
  ScratchDirectory scratch;
  const std::string log = logRecords({"before", "***** a", "12-13-88 a", "a 1", "***** b",
                                      "12-14-88 b", "***** c", "12-13-88 c", "c 1", "c 2"},
                                     "\n\n");
  writeFile(scratch / "CALLER", log);

  for (int run = 1; run <= 2; ++run) {
    auto result = runDiurnix(scratch.path());
    // An ASSERT, since the second run and the file comparison mean nothing after a failed run.
    ASSERT_EQ(result.exitStatus, 0) << "run " << run << ": " << result.output;
  }

  // Entries a and c share a date, so their seven records stand together in log order; the record
  // "before" precedes every separator and is in neither file.
  const std::string day13 =
      dayRecords({"***** a", "12-13-88 a", "a 1", "***** c", "12-13-88 c", "c 1", "c 2"});
  const std::string day14 = dayRecords({"***** b", "12-14-88 b"});
  EXPECT_EQ(filesIn(scratch.path()),
            (Files{{"CALLER", log}, {"12-13-88", day13 + day13}, {"12-14-88", day14 + day14}}));
}

TEST(SplitRunMissingLog, CreatesItEmptyAndNoDayFile) {
  ScratchDirectory scratch;

  auto run = runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // Equality with a map of one entry also shows that no day file was made.
  EXPECT_EQ(filesIn(scratch.path()), (Files{{"CALLER", ""}}));
  EXPECT_NE(run.output.find(splitter_tests::kThanks), std::string::npos);
}

}  // namespace
