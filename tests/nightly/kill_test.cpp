// A run killed at any moment, with DIURNIX, its child: SIGKILL to the whole
// process group after a random delay spread over a run's life, then runs to
// the end. Every entry is in its day file exactly once, whatever the moment.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "background_child.h"
#include "caller_log_generator.h"
#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

constexpr int kTrials = 120;

TEST(Kill, EveryEntryOnceAfterAKillAtAnyMoment) {
  // More records than one run of DIURNIX takes: the split goes in two chunks.
  caller_log::LogOptions options;
  options.seed = 29;
  options.entries = 5200;
  options.dates = 12;
  options.records = 40000;
  const std::string log = caller_log::makeCallerLog(options);
  const testing_support::Files expected = expectedDayFiles(log);

  // How long a whole run takes here, only to spread the kills over it.
  const TimedSplit whole = timeASplit(log);
  ASSERT_EQ(whole.exitStatus, 0);
  ASSERT_TRUE(sameDayFiles(whole.dayFiles, expected));
  const std::chrono::microseconds runTime = whole.time;

  // The kills are spread over the run's life as it goes here and now: a run
  // that ended before its kill narrows the spread, so that most kills land
  // midway however busy the machine is. Nothing is judged by the timing.
  std::mt19937 random(20261224);
  std::chrono::microseconds::rep spread = runTime.count() * 6 / 5;
  int killedMidway = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const auto wait = std::uniform_int_distribution<decltype(spread)>(0, spread)(random);
    Night night;
    writeFile(night.log, log);
    testing_support::BackgroundChild run(night.splitCommand(), night.scratch.path(), true);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    auto killed = run.killGroup(SIGKILL);
    if (killed.signal == SIGKILL) {
      ++killedMidway;
    } else {
      spread = spread * 3 / 4;
    }

    // One more run finishes what the killed one left, whatever it was.
    auto result = night.split();
    ASSERT_EQ(result.exitStatus, 0) << "trial " << trial << ": " << result.errors;
    EXPECT_EQ(result.errors, "") << "trial " << trial;
    ASSERT_TRUE(sameDayFiles(night.dayFiles(), expected)) << "trial " << trial;
    ASSERT_FALSE(fs::exists(night.days / "CALLER")) << "trial " << trial;
  }
  EXPECT_GT(killedMidway, 0);
  RecordProperty("killed_midway", killedMidway);
}

}  // namespace
}  // namespace nightly_tests
