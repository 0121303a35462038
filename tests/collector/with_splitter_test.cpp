// DIURNIX splits a caller log of three weeks into day files; HEBDOMAX then
// collects the week before its day from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "collector_test_support.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using testing_support::logRecord;
using testing_support::readFile;
using testing_support::ScratchDirectory;

// The 21 days from 11-27-88 to 12-17-88.
std::vector<std::string> threeWeeks() {
  std::vector<std::string> days;
  for (int day = 27; day <= 30; ++day) days.push_back("11-" + std::to_string(day) + "-88");
  for (int day = 1; day <= 17; ++day) {
    days.push_back((day < 10 ? "12-0" : "12-") + std::to_string(day) + "-88");
  }
  return days;
}

// A caller log with a few calls on most days and none on every fourth, the
// calls of each day in two passes so that a day file receives separate
// entries, and records before the first separator that belong to no entry.
std::string callerLog(const std::vector<std::string>& days) {
  std::string log = logRecord("left over from an earlier log");
  for (int pass = 1; pass <= 2; ++pass) {
    for (std::size_t i = 0; i < days.size(); ++i) {
      if (i % 4 == 3) continue;
      for (std::size_t call = 0; call <= (i + static_cast<std::size_t>(pass)) % 3; ++call) {
        log += logRecord("******************** caller " + std::to_string(call), "\x1A\x1A");
        log += logRecord(days[i] + " 10:0" + std::to_string(call));
        log += logRecord("pass " + std::to_string(pass) + " of " + days[i], "\t\t");
      }
    }
  }
  return log;
}

TEST(WithSplitter, TheWeekFileIsTheWindowsDayFilesOldestFirst) {
  ScratchDirectory scratch;
  const std::vector<std::string> days = threeWeeks();
  testing_support::writeFile(scratch / "CALLER", callerLog(days));
  auto split = testing_support::runIn(scratch.path(), {DIURNIX_PATH});
  ASSERT_EQ(split.exitStatus, 0) << split.output;

  std::map<std::string, std::string> dayFiles;
  for (const std::string& day : days) {
    if (fs::exists(scratch / day)) dayFiles[day] = readFile(scratch / day);
  }
  std::string expected;
  for (int k = 7; k >= 1; --k) {
    const std::string& day = collector_tests::kDecember13Window[k - 1];
    if (dayFiles.contains(day)) expected += dayFiles[day];
  }
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(dayFiles.size(), days.size()) << "the log should leave some days without calls";

  auto collect = collector_tests::runCollectorAt(collector_tests::kDecember13, scratch.path());

  ASSERT_EQ(collect.exitStatus, 0) << collect.output;
  EXPECT_EQ(readFile(scratch / "HEBDOMAX.DAT"), expected);
  for (const std::string& day : days) {
    if (dayFiles.contains(day)) {
      EXPECT_EQ(readFile(scratch / day), dayFiles[day]) << day << " changed";
    } else {
      EXPECT_FALSE(fs::exists(scratch / day)) << day << " was left behind";
    }
  }
}

}  // namespace
