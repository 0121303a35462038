// A split asked to stop (systemctl stop, a shutdown, Ctrl-C) or killed at a
// random moment of a run of two chunks, and the week's collection run at
// once, as the shipped units and crontab run it: the unfinished split put
// right first, then HEBDOMAX. The week file holds only whole entries, and
// the next split leaves every entry exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "background_child.h"
#include "caller_log_generator.h"
#include "child_program.h"
#include "fake_clock.h"
#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::readFile;
using testing_support::writeFile;

// The dates of the log, and the collection's day: its week holds the
// first three dates, fewer records than a week file takes.
constexpr const char* kFirstDate = "12-13-88";
constexpr int kDates = 6;
constexpr int kDatesOfTheWeek = 3;
constexpr const char* kCollectionDay = "1988-12-16 01:30:00";

std::string twoChunkLog() {
  caller_log::LogOptions options;
  options.seed = 71;
  options.entries = 5000;
  options.firstDate = kFirstDate;
  options.dates = kDates;
  options.records = 40000;
  return caller_log::makeCallerLog(options);
}

// Whether a day file is its expected bytes up to the end of some entry.
bool wholeEntriesOf(const std::string& actual, const std::string& expected) {
  if (!expected.starts_with(actual)) return false;
  return actual.size() == expected.size() || expected.compare(actual.size(), 5, "*****") == 0;
}

// The collection as the shipped units and crontab run it.
void collect(const Night& night) {
  auto putBack = testing_support::runChild({splitProgram(), "--put-back", night.days.string()});
  ASSERT_EQ(putBack.exitStatus, 0) << putBack.errors;
  auto collected =
      testing_support::runIn(night.days, testing_support::atClock(kCollectionDay, {HEBDOMAX_PATH}));
  ASSERT_EQ(collected.exitStatus, 0) << collected.errors;
}

// The day files, not the week file.
Files dayFilesOf(const Night& night) {
  Files days = night.dayFiles();
  days.erase("HEBDOMAX.DAT");
  return days;
}

// Every day file holds whole entries only, and so the week file, which holds
// those of the week.
void expectWholeWeek(const Night& night, const Files& expected) {
  const Files days = dayFilesOf(night);
  std::string week;
  for (int day = 0; day < kDates; ++day) {
    const std::string name = caller_log::dateAfter(kFirstDate, day);
    auto found = days.find(name);
    if (found == days.end()) continue;
    EXPECT_TRUE(wholeEntriesOf(found->second, expected.at(name))) << name;
    if (day < kDatesOfTheWeek) week += found->second;
  }
  EXPECT_EQ(readFile(night.days / "HEBDOMAX.DAT"), week);
}

struct Stopping {
  int signal;
  bool wholeGroup;  // as systemd and a terminal send it, DIURNIX too
};

class StopTest : public testing::TestWithParam<Stopping> {};

TEST_P(StopTest, PutsTheChunkBackAndEndsByTheSignalSoThatACollectionGathersWholeEntries) {
  const Stopping& stopping = GetParam();
  const std::string log = twoChunkLog();
  const Files expected = expectedDayFiles(log);
  const TimedSplit whole = timeASplit(log);
  ASSERT_EQ(whole.exitStatus, 0);
  const std::chrono::microseconds runTime = whole.time;
  std::mt19937 random(20270101 + static_cast<unsigned>(stopping.signal));
  int stoppedMidway = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const auto wait = std::uniform_int_distribution<std::int64_t>(0, runTime.count())(random);
    Night night;
    writeFile(night.log, log);
    testing_support::BackgroundChild run(night.splitCommand(), night.scratch.path(), true);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    auto ended = stopping.wholeGroup ? run.killGroup(stopping.signal) : run.kill(stopping.signal);
    if (ended.signal == stopping.signal) {
      ++stoppedMidway;
      const fs::path state = night.days / kStateName;
      EXPECT_TRUE(!fs::exists(state) || readFile(state).find("pending") == std::string::npos)
          << "trial " << trial << ": the split was put back before the end";
      EXPECT_FALSE(fs::exists(night.days / "CALLER")) << "trial " << trial;
    } else {
      EXPECT_EQ(ended.exitStatus, 0) << "trial " << trial << ": " << ended.errors;
    }
    collect(night);
    expectWholeWeek(night, expected);
    auto result = night.split();
    ASSERT_EQ(result.exitStatus, 0) << "trial " << trial << ": " << result.errors;
    ASSERT_TRUE(sameDayFiles(dayFilesOf(night), expected)) << "trial " << trial;
  }
  RecordProperty("stopped_midway", stoppedMidway);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest,
                         testing::Values(Stopping{SIGTERM, false}, Stopping{SIGTERM, true},
                                         Stopping{SIGHUP, false}, Stopping{SIGINT, true},
                                         Stopping{SIGQUIT, false}),
                         [](const testing::TestParamInfo<Stopping>& one) {
                           return child::signalName(one.param.signal).substr(3) +
                                  (one.param.wholeGroup ? "ToTheGroup" : "ToTheSplit");
                         });

TEST(Stop, AKilledSplitLeavesTheCollectionNoPartEntry) {
  const std::string log = twoChunkLog();
  const Files expected = expectedDayFiles(log);
  std::mt19937 random(20270102);
  for (int trial = 0; trial < 12; ++trial) {
    Night night;
    writeFile(night.log, log);
    testing_support::BackgroundChild run(night.splitCommand(), night.scratch.path(), true);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random)));
    run.killGroup(SIGKILL);
    collect(night);
    expectWholeWeek(night, expected);
    ASSERT_EQ(night.split().exitStatus, 0);
    ASSERT_TRUE(sameDayFiles(dayFilesOf(night), expected)) << "trial " << trial;
  }
}

TEST(Stop, PutBackWaitsForASplitAtWork) {
  Night night;
  const std::string log = twoChunkLog();
  writeFile(night.log, log);
  // A split that holds the lock while the put-back starts.
  const fs::path held = night.scratch / "held-DIURNIX";
  writeFile(held, "#!/bin/sh\n: > '" + (night.scratch / "started").string() + "'\nwhile [ ! -e '" +
                      (night.scratch / "go").string() + "' ]; do sleep 0.01; done\nexec '" +
                      DIURNIX_PATH + "'\n");
  fs::permissions(held, fs::perms::owner_all);
  testing_support::BackgroundChild split(night.splitCommand(held.string()), night.scratch.path());
  while (!fs::exists(night.scratch / "started"))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  testing_support::BackgroundChild putBack({splitProgram(), "--put-back", night.days.string()},
                                           night.scratch.path());
  writeFile(night.scratch / "go", "");
  EXPECT_EQ(split.drain().exitStatus, 0);
  auto ended = putBack.drain();
  EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

}  // namespace
}  // namespace nightly_tests
