// A board at work while the nightly splits run: entries written a record at
// a time (some records in two pieces), through a handle the board keeps and
// by opening the log anew, while caller-log-split runs again and again with
// the default settling time. Whatever the interleaving, each run leaves every
// entry before its offset exactly once, and the last entry waits until the
// log has been still for the settling time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "background_child.h"
#include "nightly_test_support.h"
#include "process_watch.h"
#include "waiting.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

void stillForTwoHours(const fs::path& file) {
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(2));
}

TEST(Board, EveryEntryOnceWhateverTheBoardIsDoingWhenARunComes) {
  Night night;
  const std::string script = smallLog(150, 11);
  writeFile(night.scratch / "script", script);
  testing_support::BackgroundChild board(
      {BOARD_DRIVER_PATH, (night.scratch / "script").string(), night.log.string(), "200"},
      night.scratch.path());

  // A missing log is a failure of its own: the runs begin once the board made it.
  ASSERT_TRUE(testing_support::waitUntil([&] { return fs::exists(night.log); }));
  int runs = 0;
  long lastOffset = 0;
  while (testing_support::processState(board.pid()) != 'Z') {
    auto result = night.split({});
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    ASSERT_EQ(result.errors, "");
    ASSERT_EQ(result.output, "");
    ++runs;
    const long offset = night.splitOffset();
    if (offset < 0) continue;  // no state before the log's first run
    const std::string log = readFile(night.log);
    ASSERT_EQ(log, script.substr(0, log.size())) << "the log is only read";
    ASSERT_GE(offset, lastOffset);
    ASSERT_LE(static_cast<std::size_t>(offset), log.size());
    ASSERT_TRUE(sameDayFiles(night.dayFiles(),
                             expectedDayFiles(log.substr(0, static_cast<std::size_t>(offset)))))
        << "after run " << runs << " at offset " << offset;
    lastOffset = offset;
  }
  EXPECT_EQ(board.drain().exitStatus, 0);
  EXPECT_GT(runs, 1);

  // The log was just written: its last entry may still grow, so it waits.
  ASSERT_EQ(night.split({}).exitStatus, 0);
  EXPECT_LT(static_cast<std::size_t>(night.splitOffset()), script.size());
  EXPECT_EQ(readFile(night.log), script);

  stillForTwoHours(night.log);
  auto result = night.split({});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), script.size());
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(script)));
  EXPECT_EQ(readFile(night.log), script);
  EXPECT_FALSE(fs::exists(night.days / "CALLER"));
}

TEST(Settling, ALogThatEndsInAPieceOfARecordKeepsItsLastEntryEvenWhenStill) {
  Night night;
  const std::string log = smallLog(6, 3);
  const std::size_t lastEntry = lastSeparator(log);
  writeFile(night.log, log.substr(0, log.size() - 44));
  stillForTwoHours(night.log);
  ASSERT_EQ(night.split({"--settle=0"}).exitStatus, 0);
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), lastEntry);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log.substr(0, lastEntry))));

  writeFile(night.log, log);
  ASSERT_EQ(night.split({}).exitStatus, 0);
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), lastEntry) << "not still for an hour";
  stillForTwoHours(night.log);
  ASSERT_EQ(night.split({}).exitStatus, 0);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Settling, TheSettlingTimeIsCountedInMinutes) {
  Night night;
  const std::string log = smallLog(3, 5);
  writeFile(night.log, log);
  fs::last_write_time(night.log, fs::file_time_type::clock::now() - std::chrono::minutes(20));
  ASSERT_EQ(night.split({"--settle=30"}).exitStatus, 0);
  EXPECT_LT(static_cast<std::size_t>(night.splitOffset()), log.size());
  ASSERT_EQ(night.split({"--settle=15"}).exitStatus, 0);
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), log.size());
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Settling, ALogLastWrittenCenturiesBeforeTheClockIsSettled) {
  Night night;
  const std::string log = smallLog(3, 7);
  writeFile(night.log, log);
  // The run's clock in 2440, the log's time the real one (NO_FAKE_STAT): the
  // time between them, in nanoseconds, is past what 64 bits hold.
  const auto run = night.split({}, {std::string("LD_PRELOAD=") + FAKE_CLOCK_PRELOAD,
                                    "FAKETIME=@2440-01-01 00:00:00", "NO_FAKE_STAT=1"});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), log.size());
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

}  // namespace
}  // namespace nightly_tests
