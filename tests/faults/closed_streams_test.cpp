// The programs started with standard streams closed, as a cron line may
// silence one (`DIURNIX >&-`): no file of the run takes the place of a closed
// stream, so the split and the collection are exactly those of a run with
// output to /dev/null, and CALLER stays as it was. The log is long enough
// that the echo is written out many times during the run.
//
// The collector runs on the real clock: the faketime library would take a
// handle of its own when it loads, before the program can see the closed ones.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "background_child.h"
#include "child_process.h"
#include "fault_support.h"
#include "process_watch.h"
#include "scratch.h"
#include "split_model.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::BackgroundChild;
using testing_support::ChildResult;
using testing_support::filesIn;
using testing_support::logRecords;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writeFile;
using testing_support::writingStandardOutput;

// Forty entries of fifty records over four dates: an echo of some 130 KB.
std::string longLog() {
  std::vector<std::vector<std::string>> entries;
  for (int n = 0; n < 40; ++n) {
    entries.push_back(
        entry("caller" + std::to_string(n), "12-0" + std::to_string(1 + n % 4) + "-88", 48));
  }
  return logRecords(joined(entries));
}

// Runs the program with the shell's redirections, such as ">&-".
ChildResult startedWith(const std::string& redirections, const std::string& program,
                        const fs::path& directory) {
  return runIn(directory, {"sh", "-c", "exec \"$0\" " + redirections, program});
}

const std::vector<std::string> kClosings = {">&-", "<&- >&- 2>&-", "<&-", "2>&-"};

TEST(ClosedStandardStreams, TheSplitIsThatOfARunWithOutputToDevNull) {
  const std::string log = longLog();
  Files expected = splitDayFiles(log);
  expected["CALLER"] = log;
  for (const std::string& closing : kClosings) {
    SCOPED_TRACE("DIURNIX " + closing);
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", log);

    const ChildResult run = startedWith(closing, DIURNIX_PATH, scratch.path());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(filesIn(scratch.path()) == expected) << "the files differ from a whole split";
  }
}

// In the middle of a split started with standard input and error closed,
// both are /dev/null, and no file of the run took their place.
TEST(ClosedStandardStreams, AreDevNullDuringTheRun) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", longLog());
  BackgroundChild split({"sh", "-c", "exec \"$0\" <&- 2>&-", DIURNIX_PATH}, scratch.path());
  const std::string why = whyCallsUnseen(split.pid());
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(waitUntil([&] { return writingStandardOutput(split.pid()); }))
      << "the split never waited on its full output";

  for (int handle : {0, 2}) {
    const fs::path link = "/proc/" + std::to_string(split.pid()) + "/fd/" + std::to_string(handle);
    EXPECT_EQ(fs::read_symlink(link), "/dev/null") << "handle " << handle;
  }
  EXPECT_EQ(split.drain().exitStatus, 0);
}

// The seven days before today by the calendar, yesterday first.
std::vector<std::string> weekBeforeToday() {
  std::vector<std::string> dates;
  const std::time_t now = std::time(nullptr);
  for (int k = 1; k <= 7; ++k) {
    std::tm day{};
    ::localtime_r(&now, &day);
    day.tm_mday -= k;
    day.tm_hour = 12;  // clear of a change of summer time
    std::mktime(&day);
    char key[9];
    std::strftime(key, sizeof key, "%m-%d-%y", &day);
    dates.emplace_back(key);
  }
  return dates;
}

TEST(ClosedStandardStreams, TheCollectionIsThatOfARunWithOutputToDevNull) {
  for (const std::string& closing : kClosings) {
    SCOPED_TRACE("HEBDOMAX " + closing);
    ScratchDirectory scratch;
    std::vector<std::string> week;
    Files expected;
    ChildResult run;
    // Should the day end during the run, the window moved with it: try again.
    do {
      week = weekBeforeToday();
      // Long enough for the screen output to be written out between the days.
      const std::string oldest = logRecords(entry("oldest", week[6], 20000));
      const std::string third = logRecords(entry("third", week[2], 10));
      const std::string yesterday = logRecords(entry("yesterday", week[0], 20));
      expected = {{week[6], oldest}, {week[2], third}, {week[0], yesterday}};
      for (const auto& [name, bytes] : expected) writeFile(scratch / name, bytes);
      writeFile(scratch / "HEBDOMAX.DAT", logRecords({"last week's 1", "last week's 2"}));
      expected["HEBDOMAX.DAT"] = oldest + third + yesterday;
      run = startedWith(closing, HEBDOMAX_PATH, scratch.path());
    } while (week != weekBeforeToday());

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(filesIn(scratch.path()) == expected) << "the files differ from a whole collection";
  }
}

}  // namespace
