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
#include "split_model.h"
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

// The limits of 32767 records: of the log, and of a day file, full with or
// without a trailing piece, or one record short of full.
struct Limit {
  const char* what;
  std::string log;
  Files before;          // day files before the run
  int status;            // the exit status
  const char* message;   // the report's message; empty for a normal end
  Files after;           // every file after the run, CALLER included
  std::string shown;     // in the output
  std::string notShown;  // nowhere in the output
};

std::vector<Limit> limits() {
  std::vector<Limit> cases;
  {
    // The largest log there can be: about 2,000 entries over 60 days.
    caller_log::LogOptions options;
    options.seed = 7;
    options.entries = 2000;
    options.dates = 60;
    options.records = 32767;
    options.oddTerminatorPercent = 10;
    const std::string log = caller_log::makeCallerLog(options);
    Files after = testing_support::modelSplit(log).files;
    EXPECT_EQ(after.size(), 61u) << "the log does not span 60 dates";
    cases.push_back({"a log of 32767 records is split completely",
                     log,
                     {},
                     0,
                     "",
                     after,
                     std::string(splitter_tests::kThanks),
                     ""});
  }
  {
    caller_log::LogOptions options;
    options.entries = 2000;
    options.dates = 60;
    options.records = 32768;
    const std::string log = caller_log::makeCallerLog(options);
    cases.push_back({"a log of 32768 records overflows before any day file exists",
                     log,
                     {},
                     6,
                     "Overflow",
                     {{"CALLER", log}},
                     "",
                     options.firstDate});
  }
  const std::string toFull =
      logRecords({"***** ok", "12-12-88 ok", "***** full", "12-13-88 full", "full 1"});
  for (std::size_t trailing : {std::size_t{0}, std::size_t{10}}) {
    const std::string full = fullDayFile(32767) + std::string(trailing, 'x');
    cases.push_back({trailing == 0 ? "a full day file overflows before its entry is shown"
                                   : "a full day file with a trailing piece overflows too",
                     toFull,
                     {{"12-13-88", full}},
                     6,
                     "Overflow",
                     {{"CALLER", toFull},
                      {"12-12-88", dayRecords({"***** ok", "12-12-88 ok"})},
                      {"12-13-88", full}},
                     "12-12-88 ok",
                     "full"});
  }
  // Both records of the entry are shown before either is written; the record
  // after them is not reached.
  const std::string lastOne = logRecords({"***** last one", "12-13-88 last", "last 1"});
  cases.push_back(
      {"a day file of 32766 records takes one record of a three-record entry",
       lastOne,
       {{"12-13-88", fullDayFile(32766)}},
       63,
       "Bad record number",
       {{"CALLER", lastOne}, {"12-13-88", fullDayFile(32766) + dayRecords({"***** last one"})}},
       "12-13-88 last",
       "last 1"});
  return cases;
}

TEST(SplitLimits, AreThoseOf32767Records) {
  for (const Limit& limit : limits()) {
    SCOPED_TRACE(limit.what);
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", limit.log);
    for (const auto& [name, bytes] : limit.before) writeFile(scratch / name, bytes);

    auto run = runDiurnix(scratch.path());

    EXPECT_EQ(run.exitStatus, limit.status) << run.errors;
    if (limit.status == 0) {
      EXPECT_TRUE(run.output.ends_with(limit.shown + "\r\n\r\n\r\n"));
    } else {
      EXPECT_TRUE(endsWithReport(run.output, limit.message, kSplitterModule));
    }
    const Files files = filesIn(scratch.path());
    EXPECT_EQ(files.size(), limit.after.size());
    for (const auto& [name, bytes] : limit.after) {
      EXPECT_TRUE(files.contains(name) && files.at(name) == bytes) << name << " is not as expected";
    }
    if (!limit.shown.empty()) {
      EXPECT_NE(run.output.find(limit.shown), std::string::npos) << limit.shown << " not shown";
    }
    if (!limit.notShown.empty()) {
      EXPECT_EQ(run.output.find(limit.notShown), std::string::npos) << limit.notShown << " shown";
    }
  }
}

}  // namespace
