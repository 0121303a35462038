// Runs of HEBDOMAX that end through the failure report: the report line, the
// exit status, and what the run leaves of the week file and the day files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collector_test_support.h"
#include "program_texts.h"
#include "report_line.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using collector_tests::dayRecords;
using collector_tests::kDecember13;
using collector_tests::runCollectorAt;
using testing_support::kCollectorModule;
using testing_support::readFile;
using testing_support::reportAtEnd;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

using testing_support::kDeviceUnavailable;
using testing_support::kOverflow;
using testing_support::kPathFileAccessError;

// The progress that stands before a failure on the given date.
bool endsWithDate(const std::string& output, const std::string& date) {
  // The line end is part of the match, so the date must stand on the last complete progress line
  // before the report, with no later date begun.
  return output.ends_with("Processing This Date : " + date + "\r\n");
}

// The run takes its window oldest date first, so these files put three dates before the failing
// one and three after it. Each neighbour has a different state, to tell a date that was processed
// from one never reached.
TEST(CollectorFailure, ADirectoryInPlaceOfADayFileStopsTheRun) {
  ScratchDirectory scratch;
  const std::string oldest = dayRecords("12-06-88", 2, "\x01\x02");
  const std::string later = dayRecords("12-11-88", 1);
  writeFile(scratch / "HEBDOMAX.DAT", dayRecords("old", 4));
  writeFile(scratch / "12-06-88", oldest);
  writeFile(scratch / "12-08-88", "too short");
  fs::create_directory(scratch / "12-09-88");
  writeFile(scratch / "12-10-88", "");
  writeFile(scratch / "12-11-88", later);

  auto run = runCollectorAt(kDecember13, scratch.path());

  EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
  const auto report = reportAtEnd(run.output);
  ASSERT_TRUE(report) << run.output;
  EXPECT_EQ(report->module, kCollectorModule);
  EXPECT_EQ(report->message, "Path/File access error");
  EXPECT_TRUE(endsWithDate(report->before, "12-09-88")) << report->before;
  // What reached the week file stays; the dates before the failure are done,
  // those after it untouched.
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), oldest);
  EXPECT_EQ(readFile(scratch / "12-06-88"), oldest);
  EXPECT_FALSE(fs::exists(scratch / "12-07-88"));
  // Nine bytes hold no whole record, so the run had already deleted this day file when it failed
  // on the next date.
  EXPECT_FALSE(fs::exists(scratch / "12-08-88"));
  EXPECT_TRUE(fs::is_directory(scratch / "12-09-88"));
  // An empty day file is deleted once its date is processed; that it still exists shows the run
  // stopped at 12-09-88.
  EXPECT_TRUE(fs::exists(scratch / "12-10-88"));
  EXPECT_EQ(readFile(scratch / "12-11-88"), later);
  EXPECT_FALSE(fs::exists(scratch / "12-12-88"));
}

struct Overflow {
  const char* what;
  int oldestRecords;  // in 12-06-88
  int nextRecords;    // in 12-07-88
  int recordsCopied;  // of 12-07-88, before the run stops
};

// A record count may reach 32767, the largest signed 16-bit value, but not pass it. The limit
// holds for the week file as a whole and for a single day file.
TEST(CollectorFailure, MoreThan32767RecordsOverflow) {
  // In the second case 32766 + 1 fills the week file, so one record of 12-07-88 is copied and its
  // second fails. In the third the week file holds only 2 records, yet the day file's own count is
  // too large and nothing of it is copied.
  const std::vector<Overflow> cases = {
      {"a full week file gets one more", 32767, 1, 0},
      {"a week file fills up within a day file", 32766, 2, 1},
      {"a day file of 32768 records", 2, 32768, 0},
  };
  for (const Overflow& overflow : cases) {
    SCOPED_TRACE(overflow.what);
    ScratchDirectory scratch;
    const std::string oldest = dayRecords("12-06-88", overflow.oldestRecords);
    const std::string next = dayRecords("12-07-88", overflow.nextRecords, "!?");
    writeFile(scratch / "12-06-88", oldest);
    writeFile(scratch / "12-07-88", next);

    auto run = runCollectorAt(kDecember13, scratch.path());

    EXPECT_EQ(run.exitStatus, kOverflow) << run.errors;
    const auto report = reportAtEnd(run.output);
    ASSERT_TRUE(report) << run.output.substr(0, 2000);
    EXPECT_EQ(report->module, kCollectorModule);
    EXPECT_EQ(report->message, "Overflow");
    EXPECT_TRUE(endsWithDate(report->before, "12-07-88")) << report->before;
    // Compared inside EXPECT_TRUE because the files run to about two megabytes, which EXPECT_EQ
    // would print on a mismatch. With recordsCopied 1 the expected tail is the first 64 bytes of
    // next; with 0 it is empty.
    EXPECT_TRUE(readFile(scratch / "HEBDOMAX.DAT") ==
                oldest + next.substr(0, 64 * static_cast<std::size_t>(overflow.recordsCopied)))
        << "the week file holds other records";
    EXPECT_TRUE(readFile(scratch / "12-07-88") == next) << "the day file changed";
  }
}

TEST(CollectorFailure, AClockThatCannotBeReadStopsTheRunBeforeAnyFile) {
  ScratchDirectory scratch;
  const std::string week = dayRecords("old", 2);
  writeFile(scratch / "HEBDOMAX.DAT", week);
  // An empty file is deleted when its date lies in the window. This one is the day before
  // 01-01-70, so it would go if a failed clock reading were taken as time zero in UTC.
  writeFile(scratch / "12-31-69", "");
  // Some three thousand million years on: no calendar year holds it.
  auto run = runCollectorAt("+100000000000000000", scratch.path());

  EXPECT_EQ(run.exitStatus, kDeviceUnavailable) << run.errors;
  const auto report = reportAtEnd(run.output);
  ASSERT_TRUE(report) << run.output;
  EXPECT_EQ(report->message, "Device unavailable");
  // The heading above the dates also begins with this word, so its absence shows that the run
  // stopped before the heading as well.
  EXPECT_EQ(report->before.find("Processing"), std::string::npos) << report->before;
  EXPECT_EQ(
      run.errors,
      "HEBDOMAX: clock: Value too large for defined data type (Device unavailable, code 68)\n");
  // A run that gets as far as its files replaces the week file even when there is nothing to
  // collect, so the old bytes prove it never opened it for writing.
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), week);
  EXPECT_TRUE(fs::exists(scratch / "12-31-69"));
}

}  // namespace
