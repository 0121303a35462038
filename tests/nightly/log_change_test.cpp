// A log replaced by a new file, cut in place, or written anew in the same
// file: the new log is split from its start, and the line says how much of
// the old one was never split.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// The old log split up to its last entry, which waits: the log is busy.
struct OldLog {
  Night night;
  std::string old = smallLog(8, 21);
  std::size_t split = 0;
  OldLog() {
    writeFile(night.log, old);
    EXPECT_EQ(night.split({}).exitStatus, 0);
    split = static_cast<std::size_t>(night.splitOffset());
    EXPECT_GT(split, 0u);
    EXPECT_LT(split, old.size());
  }
  std::string line(const std::string& what) const {
    return "caller-log-split: " + night.log.string() + ": " + what + ", and at least " +
           std::to_string(old.size() - split) +
           " bytes of the old one were never split; the log is split from its start now\n";
  }
};

struct ChangeCase {
  const char* name;
  int entries;           // of the new log
  bool sameFirstRecord;  // the new log begins as the old one did
  bool newFile;          // renamed over the old one, else written anew in the same file
  const char* what;
};

class LogChangedTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(LogChangedTest, TheNewLogIsSplitFromItsStart) {
  const ChangeCase& c = GetParam();
  OldLog o;
  std::string fresh = c.entries == 0 ? "" : smallLog(c.entries, 22);
  if (c.sameFirstRecord) fresh.replace(0, 64, o.old.substr(0, 64));
  if (c.newFile) {
    writeFile(o.night.board / "new", fresh);
    fs::rename(o.night.board / "new", o.night.log);
  } else {
    writeFile(o.night.log, fresh);  // the same file, emptied and written anew
  }
  auto result = o.night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, o.line(c.what));
  const std::string splitOnce = o.old.substr(0, o.split) + fresh;
  EXPECT_TRUE(sameDayFiles(o.night.dayFiles(), expectedDayFiles(splitOnce)));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LogChangedTest,
    testing::Values(
        ChangeCase{"ReplacedByANewFile", 5, false, true,
                   "is another log than the one split last time"},
        ChangeCase{"ReplacedByANewFileThatBeginsAlike", 5, true, true,
                   "is another log than the one split last time"},
        ChangeCase{"EmptiedInPlace", 0, false, false, "is shorter than the part already split"},
        ChangeCase{"CutInPlace", 1, true, false, "is shorter than the part already split"},
        ChangeCase{"WrittenAnewInPlaceLongerThanTheOld", 30, true, false,
                   "is another log than the one split last time"}),
    [](const testing::TestParamInfo<ChangeCase>& one) { return std::string(one.param.name); });

TEST(LogChanged, ALogReplacedAfterAWholeSplitHasNothingNeverSplit) {
  Night night;
  const std::string old = smallLog(8, 23);
  writeFile(night.log, old);
  ASSERT_EQ(night.split().exitStatus, 0);
  ASSERT_EQ(static_cast<std::size_t>(night.splitOffset()), old.size());
  const std::string fresh = smallLog(4, 24);
  writeFile(night.board / "new", fresh);
  fs::rename(night.board / "new", night.log);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, "caller-log-split: " + night.log.string() +
                               ": is another log than the one split last time; the log is split "
                               "from its start now\n");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(old + fresh)));
}

TEST(LogChanged, ANightWithNothingNewLeavesTheStateAsItWas) {
  Night night;
  writeFile(night.log, smallLog(6, 26));
  ASSERT_EQ(night.split().exitStatus, 0);
  const auto written = fs::last_write_time(night.days / kStateName);
  const std::string before = readFile(night.days / kStateName);
  fs::last_write_time(night.days / kStateName, written - std::chrono::hours(1));
  ASSERT_EQ(night.split().exitStatus, 0);
  EXPECT_EQ(readFile(night.days / kStateName), before);
  EXPECT_EQ(fs::last_write_time(night.days / kStateName), written - std::chrono::hours(1))
      << "not written anew";
}

TEST(LogChanged, AGrowingLogIsNoNewLog) {
  OldLog o;
  const std::string more = o.old + smallLog(3, 25);
  writeFile(o.night.log, more);
  auto result = o.night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(sameDayFiles(o.night.dayFiles(), expectedDayFiles(more)));
}

}  // namespace
}  // namespace nightly_tests
