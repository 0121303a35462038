// A log replaced by a new file, cut in place, or written anew in the same
// file: the new log is split from its start, and the line says how much of
// the old one was never split.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    return "caller-log-split: " + night.log.string() + ": " + what + ", and " +
           std::to_string(old.size() - split) +
           " bytes of the old one were never split; the log is split from its start now\n";
  }
};

TEST(LogChanged, ReplacedByANewFile) {
  OldLog o;
  const std::string fresh = smallLog(5, 22);
  writeFile(o.night.board / "new", fresh);
  fs::rename(o.night.board / "new", o.night.log);
  auto result = o.night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, o.line("is another log than the one split last time"));
  EXPECT_TRUE(sameDayFiles(o.night.dayFiles(), expectedDayFiles(o.old.substr(0, o.split) + fresh)));
}

TEST(LogChanged, CutInPlace) {
  OldLog o;
  std::string fresh = smallLog(1, 23);
  ASSERT_LT(fresh.size(), o.split);
  fresh.replace(0, 64, o.old.substr(0, 64));
  {
    std::ofstream out(o.night.log, std::ios::binary | std::ios::trunc);  // same file
    out << fresh;
  }
  auto result = o.night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, o.line("is shorter than the part already split"));
  EXPECT_TRUE(sameDayFiles(o.night.dayFiles(), expectedDayFiles(o.old.substr(0, o.split) + fresh)));
}

TEST(LogChanged, WrittenAnewInTheSameFileWithTheSameFirstRecord) {
  OldLog o;
  std::string fresh = smallLog(30, 24);
  ASSERT_GT(fresh.size(), o.old.size());
  fresh.replace(0, 64, o.old.substr(0, 64));
  {
    std::ofstream out(o.night.log, std::ios::binary | std::ios::trunc);
    out << fresh;
  }
  auto result = o.night.split();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, o.line("is another log than the one split last time"));
  EXPECT_TRUE(sameDayFiles(o.night.dayFiles(), expectedDayFiles(o.old.substr(0, o.split) + fresh)));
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
