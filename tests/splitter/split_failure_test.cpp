// Runs of DIURNIX that end in a failure: the report line, the exit status,
// and the files exactly as the failure left them (nothing rolled back).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "caller_log_generator.h"
#include "report_line.h"
#include "scratch.h"
#include "splitter_test_support.h"

namespace {

namespace fs = std::filesystem;
using splitter_tests::dayRecords;
using splitter_tests::runDiurnix;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::ScratchDirectory;
using testing_support::writeFile;
using Files = std::map<std::string, std::string>;

// A day file of that many records.
std::string fullDayFile(int records) {
  const std::string record = dayRecords({"an earlier entry's record"});
  std::string file;
  file.reserve(record.size() * static_cast<std::size_t>(records));
  for (int i = 0; i < records; ++i) file += record;
  return file;
}

TEST(SplitFailure, TwoSeparatorsInARowEndTheRunBeforeThatEntry) {
  ScratchDirectory scratch;
  const std::string log = logRecords({"before", "***** first", "12-13-88 first", "first 1",
                                      "***** second", "***** third", "12-14-88 third", "third 1"});
  writeFile(scratch / "CALLER", log);

  auto run = runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 64) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Bad file name", kSplitterModule));
  EXPECT_EQ(filesIn(scratch.path()),
            (Files{{"CALLER", log},
                   {"12-13-88", dayRecords({"***** first", "12-13-88 first", "first 1"})}}));
  EXPECT_NE(run.output.find("first 1"), std::string::npos);
  EXPECT_EQ(run.output.find("second"), std::string::npos) << "the failing entry was shown";
}

// Keys that would reach another directory: 12/13 exists below the current
// directory, and the scratch directory above it holds nothing else.
class SplitFailureDateKey : public testing::TestWithParam<std::string> {};

TEST_P(SplitFailureDateKey, WithASlashOrBackslashSearchesAndCreatesNothing) {
  ScratchDirectory scratch;
  const fs::path work = scratch / "work";
  fs::create_directories(work / "12" / "13");
  const std::string log = logRecords(
      {"***** ok", "12-01-88 ok", "ok 1", "***** bad", GetParam() + " bad entry", "bad 1"});
  writeFile(work / "CALLER", log);

  auto run = runDiurnix(work);

  EXPECT_EQ(run.exitStatus, 64) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Bad file name", kSplitterModule));
  EXPECT_EQ(filesIn(work), (Files{{"CALLER", log},
                                  {"12-01-88", dayRecords({"***** ok", "12-01-88 ok", "ok 1"})}}));
  EXPECT_TRUE(fs::is_empty(work / "12" / "13"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(run.output.find("bad"), std::string::npos) << "the failing entry was shown";
}

INSTANTIATE_TEST_SUITE_P(Keys, SplitFailureDateKey,
                         testing::Values("12/13/88", "12\\13\\88", "../X-88 ", "12-13/88"));

// A day file that cannot take one more record: 32767 whole records, with or
// without a trailing piece.
class SplitFailureFullDayFile : public testing::TestWithParam<std::size_t> {};

TEST_P(SplitFailureFullDayFile, OverflowsBeforeTheEntryIsShownOrWritten) {
  ScratchDirectory scratch;
  const std::string full = fullDayFile(32767) + std::string(GetParam(), 'x');
  writeFile(scratch / "12-13-88", full);
  const std::string log =
      logRecords({"***** ok", "12-12-88 ok", "***** full", "12-13-88 full", "full 1"});
  writeFile(scratch / "CALLER", log);

  auto run = runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 6) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Overflow", kSplitterModule));
  const Files files = filesIn(scratch.path());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("CALLER"), log);
  EXPECT_EQ(files.at("12-12-88"), dayRecords({"***** ok", "12-12-88 ok"}));
  EXPECT_TRUE(files.at("12-13-88") == full) << "the full day file changed";
  EXPECT_EQ(run.output.find("full"), std::string::npos) << "the failing entry was shown";
}

INSTANTIATE_TEST_SUITE_P(TrailingBytes, SplitFailureFullDayFile, testing::Values(0, 10));

TEST(SplitFailure, ADayFileOf32766RecordsTakesOneRecordOfAThreeRecordEntry) {
  ScratchDirectory scratch;
  const std::string before = fullDayFile(32766);
  writeFile(scratch / "12-13-88", before);
  const std::string log = logRecords({"***** last one", "12-13-88 last", "last 1"});
  writeFile(scratch / "CALLER", log);

  auto run = runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 63) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Bad record number", kSplitterModule));
  const std::string after = testing_support::readFile(scratch / "12-13-88");
  ASSERT_EQ(after.size(), 32767u * 64);
  EXPECT_TRUE(after.starts_with(before));
  EXPECT_EQ(after.substr(before.size()), dayRecords({"***** last one"}));
  // Both were shown before either was written; the record after them was not reached.
  EXPECT_NE(run.output.find("12-13-88 last"), std::string::npos);
  EXPECT_EQ(run.output.find("last 1"), std::string::npos);
  EXPECT_EQ(testing_support::readFile(scratch / "CALLER"), log);
}

TEST(SplitFailure, ALogOf32768RecordsOverflowsBeforeAnyDayFileExists) {
  ScratchDirectory scratch;
  caller_log::LogOptions options;
  options.entries = 2000;
  options.dates = 60;
  options.records = 32768;
  const std::string log = caller_log::makeCallerLog(options);
  writeFile(scratch / "CALLER", log);

  auto run = runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 6) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Overflow", kSplitterModule));
  const Files files = filesIn(scratch.path());
  EXPECT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.at("CALLER") == log);
  EXPECT_EQ(run.output.find(options.firstDate), std::string::npos) << "a record was shown";
}

}  // namespace
