// Whole runs of HEBDOMAX in a scratch directory with the clock set by
// faketime: the week file it writes, the day files it deletes and those it
// leaves, and its progress and report on a plain stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collector_test_support.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using collector_tests::dayRecords;
using collector_tests::kDecember13;
using collector_tests::kDecember13Window;
using collector_tests::runCollectorAt;
using testing_support::namesIn;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

// 64 bytes counting up from first, control codes and zero bytes included.
std::string byteRun(int first) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += static_cast<char>(first + i);
  return bytes;
}

// What the day file of each window entry holds (entry 1 first), or nothing
// for a missing one: records of odd terminators, a trailing part record and
// records of raw bytes.
std::vector<std::optional<std::string>> dayFilesOf(const std::vector<std::string>& window) {
  using namespace std::string_literals;
  return {
      dayRecords(window[0], 2, "  "),
      dayRecords(window[1], 1, "\n\r"),
      dayRecords(window[2], 2, "\r\n"),
      byteRun(0) + byteRun(192),
      dayRecords(window[4], 3, "ab") + "part of a record",
      std::nullopt,
      dayRecords(window[6], 1, "\0\xFF"s),
  };
}

// The whole records of a day file.
std::string wholeRecords(const std::string& bytes) {
  return bytes.substr(0, bytes.size() / 64 * 64);
}

struct Week {
  const char* clock;
  std::vector<std::string> window;  // entry 1 first
};

TEST(CollectorRun, CopiesEveryWholeRecordOldestDateFirst) {
  const std::vector<Week> weeks = {
      {kDecember13, kDecember13Window},
      // Across the year end, so that the order of dates is not that of names.
      {"1989-01-03 12:00:00",
       {"01-02-89", "01-01-89", "12-31-88", "12-30-88", "12-29-88", "12-28-88", "12-27-88"}},
  };
  for (const Week& week : weeks) {
    SCOPED_TRACE(week.clock);
    ScratchDirectory scratch;
    const auto dayFiles = dayFilesOf(week.window);
    std::string expected;
    for (int k = 7; k >= 1; --k) {
      if (!dayFiles[k - 1]) continue;
      writeFile(scratch / week.window[k - 1], *dayFiles[k - 1]);
      expected += wholeRecords(*dayFiles[k - 1]);
    }

    auto run = runCollectorAt(week.clock, scratch.path());

    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), expected);
    for (int k = 1; k <= 7; ++k) {
      const fs::path day = scratch / week.window[k - 1];
      if (dayFiles[k - 1]) {
        EXPECT_EQ(readFile(day), *dayFiles[k - 1]) << "day file " << k << " changed";
      } else {
        EXPECT_FALSE(fs::exists(day)) << "a missing day file was left behind";
      }
    }
  }
}

TEST(CollectorRun, ReplacesAnOldWeekFileEvenWhenNoDayFileHasARecord) {
  ScratchDirectory scratch;
  writeFile(scratch / "HEBDOMAX.DAT", dayRecords("12-01-88", 3) + "tail");

  auto run = runCollectorAt(kDecember13, scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), "");
  EXPECT_EQ(namesIn(scratch.path()), std::set<std::string>{"HEBDOMAX.DAT"});
}

TEST(CollectorRun, DeletesTheDayFilesWithoutAWholeRecord) {
  ScratchDirectory scratch;
  const std::string hundredBytes = dayRecords("12-09-88", 1, "\r\n") + std::string(36, 'z');
  writeFile(scratch / "12-06-88", "");
  writeFile(scratch / "12-07-88", "1");
  writeFile(scratch / "12-08-88", std::string(63, 'x'));
  writeFile(scratch / "12-09-88", hundredBytes);
  // 12-10-88 to 12-12-88 are missing.

  auto run = runCollectorAt(kDecember13, scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(namesIn(scratch.path()), (std::set<std::string>{"HEBDOMAX.DAT", "12-09-88"}));
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), hundredBytes.substr(0, 64));
  EXPECT_EQ(readFile(scratch / "12-09-88"), hundredBytes);
}

TEST(CollectorRun, LeavesTodayAndTheDaysOutsideTheWindowAlone) {
  ScratchDirectory scratch;
  // Empty and part files would be deleted, and files of records copied, if
  // the run looked at them.
  const std::map<std::string, std::string> others = {
      {"12-13-88", ""},                         // today
      {"12-14-88", dayRecords("12-14-88", 2)},  // tomorrow
      {"12-05-88", "short"},                    // the day before the window
      {"12-12-87", dayRecords("12-12-87", 1)},  // yesterday, a year before
      {"12-12-89", ""},                         // yesterday, a year after
  };
  for (const auto& [name, bytes] : others) writeFile(scratch / name, bytes);

  auto run = runCollectorAt(kDecember13, scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), "");
  for (const auto& [name, bytes] : others) {
    ASSERT_TRUE(fs::exists(scratch / name)) << name << " was deleted";
    EXPECT_EQ(readFile(scratch / name), bytes) << name << " changed";
  }
}

TEST(CollectorRun, WritesItsProgressAndReportToAPlainStream) {
  ScratchDirectory scratch;
  writeFile(scratch / "12-10-88", dayRecords("12-10-88", 2));

  auto run = runCollectorAt(kDecember13, scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  const std::vector<std::string> screen = collector_tests::finishedScreen(kDecember13Window);
  std::string expected;
  // The title box, drawn before its titles, which follow on lines of their own.
  const std::string innerRow = "\xBA" + std::string(78, ' ') + "\xBA";
  expected += screen[0] + "\r\n" + innerRow + "\r\n" + innerRow + "\r\n" + screen[3] + "\r\n";
  expected += std::string(collector_tests::kTitle) + "\r\n";
  expected += std::string(collector_tests::kMakerNotice) + "\r\n";
  expected += "Processing Data For Each Date Selected\r\n\r\n";
  for (int k = 7; k >= 1; --k) {
    expected += "Processing This Date : " + kDecember13Window[k - 1] + "\r\n";
  }
  expected += "\r\n\r\nThe Data From 12-12-88 thru 12-06-88 has been \r\n";
  expected += "collected into the file HEBDOMAX.DAT.\r\n\r\n*** All Done ***\r\n\r\n";
  EXPECT_EQ(run.output, expected);
}

}  // namespace
