// Two splits and a collection started together in one directory, over and
// over: whichever runs get the directory first work as if they ran one after
// the other, and every other run is refused with 70 and changes nothing. So
// each day file holds exactly as many whole splits as splits were let run,
// no entry is lost to a day file the collection deleted, and the week file
// is the collection of the day files after some number of those splits.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "background_child.h"
#include "child_process.h"
#include "fault_support.h"
#include "scratch.h"
#include "split_model.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::BackgroundChild;
using testing_support::ChildResult;
using testing_support::filesIn;
using testing_support::logRecords;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::writeFile;

constexpr int kTrials = 60;

// The collector's week at 12-13-88, oldest first.
const std::vector<std::string> kWeek = {"12-06-88", "12-07-88", "12-08-88", "12-09-88",
                                        "12-10-88", "12-11-88", "12-12-88"};

// Entries on every date of the week, on today and on a date before it.
std::string overlapLog() {
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> dates = kWeek;
  dates.insert(dates.end(), {"12-13-88", "12-01-88"});
  for (int n = 0; n < 45; ++n) {
    const std::string& date = dates[static_cast<std::size_t>(n) % dates.size()];
    entries.push_back(entry("caller" + std::to_string(n), date, 20 + n % 7));
  }
  return logRecords(joined(entries));
}

// The week file after `splits` whole splits.
std::string weekFileAfter(const Files& split, int splits) {
  std::string week;
  for (const std::string& date : kWeek) {
    auto day = split.find(date);
    if (day == split.end()) continue;
    for (int n = 0; n < splits; ++n) week += day->second;
  }
  return week;
}

TEST(OverlappingRuns, RunsThatGetTheDirectoryWorkAsOneAfterTheOther) {
  const std::string log = overlapLog();
  const Files split = splitDayFiles(log);
  int refusals = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", log);

    std::array<std::optional<BackgroundChild>, 3> runs;
    runs[0].emplace(std::vector<std::string>{DIURNIX_PATH}, scratch.path());
    runs[1].emplace(collectorAtDecember13(), scratch.path());
    runs[2].emplace(std::vector<std::string>{DIURNIX_PATH}, scratch.path());
    std::array<ChildResult, 3> ended;
    for (std::size_t n = 0; n < runs.size(); ++n) ended[n] = runs[n]->drain();

    int splits = 0;
    for (std::size_t n = 0; n < runs.size(); ++n) {
      const bool collection = n == 1;
      const ChildResult& run = ended[n];
      if (run.exitStatus == kPermissionDenied) {
        ++refusals;
        EXPECT_EQ(run.errors, lockRefusal(collection ? "HEBDOMAX" : "DIURNIX", scratch.path()));
      } else {
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        if (!collection) ++splits;
      }
    }

    Files files = filesIn(scratch.path());
    EXPECT_EQ(files["CALLER"], log);
    files.erase("CALLER");
    std::optional<std::string> weekFile;
    if (auto found = files.find("HEBDOMAX.DAT"); found != files.end()) {
      weekFile = found->second;
      files.erase(found);
    }
    EXPECT_EQ(weekFile.has_value(), ended[1].exitStatus == 0) << "a week file without a collection";
    Files expectedDays;
    if (splits > 0) {
      for (const auto& [name, bytes] : split) {
        for (int n = 0; n < splits; ++n) expectedDays[name] += bytes;
      }
    }
    EXPECT_TRUE(files == expectedDays) << splits << " splits ran; the day files are not theirs";
    if (weekFile) {
      bool matches = false;
      for (int before = 0; before <= splits; ++before) {
        matches = matches || *weekFile == weekFileAfter(split, before);
      }
      EXPECT_TRUE(matches) << "the week file is no collection of whole splits";
    }
    if (testing::Test::HasFailure()) break;
  }
  testing::Test::RecordProperty("refused_runs", refusals);
}

}  // namespace
