// What a power cut could take back: the board's log is forced to the storage
// before the state counts any of it as split, and a disk that fails to force
// the log or a day file leaves nothing the next run cannot finish exactly
// once, with advice that fits the cause.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// Runs the split under strace and compares the place of two events in the trace: the sync of the
// log and the first renaming that puts a state in place.
TEST(Durability, TheLogIsForcedToTheStorageBeforeTheStateCountsIt) {
  Night night;
  writeFile(night.log, smallLog(6, 81));
  const fs::path trace = night.scratch / "trace";
  // With -f the processes it starts are traced too, and with -y each descriptor is followed by its
  // path in angle brackets, which the search for the log below depends on.
  std::vector<std::string> command{"strace",
                                   "-f",
                                   "-y",
                                   "-e",
                                   "trace=fsync,rename",
                                   "-o",
                                   trace.string(),
                                   "env",
                                   std::string("DIURNIX=") + DIURNIX_PATH,
                                   splitProgram(),
                                   "--settle=0",
                                   night.log.string(),
                                   night.days.string()};
  testing_support::ChildOptions options;
  // The leak checker of a sanitizer build refuses to run under a tracer.
  options.environment = {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
  auto result = testing_support::runChild(command, options);
  // Without a trace file strace itself did not work, so the test is skipped. If there is one, a
  // bad status is the split's own and fails the test.
  if (result.exitStatus != 0 && !fs::exists(trace)) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::ifstream lines(trace);
  // Positions are line numbers in the trace, with -1 for an event not seen.
  int logSyncs = 0, line = 0, logSyncedAt = -1, firstStateAt = -1;
  for (std::string text; std::getline(lines, text); ++line) {
    if (text.find("fsync(") != std::string::npos &&
        text.find("<" + night.log.string() + ">") != std::string::npos) {
      ++logSyncs;
      logSyncedAt = line;
    }
    // Later states may follow as the split goes on; only the first matters, as nothing may be
    // counted before the sync.
    if (text.find("rename(") != std::string::npos && text.find(kStateName) != std::string::npos &&
        firstStateAt < 0) {
      firstStateAt = line;
    }
  }
  // This also guards the comparison below: with no sync at all, logSyncedAt would still be -1 and
  // so less than any position.
  EXPECT_EQ(logSyncs, 1) << readFile(trace);
  EXPECT_GE(firstStateAt, 0);
  EXPECT_LT(logSyncedAt, firstStateAt) << readFile(trace);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(readFile(night.log))));
}

// caller-log-split with the syncs of one file failing.
testing_support::ChildResult splitFailingToSync(const Night& night, const std::string& ending) {
  return night.split({"--settle=0"},
                     {std::string("LD_PRELOAD=") + FAILING_SYNC_PRELOAD, "FAIL_SYNC_OF=" + ending});
}

TEST(Durability, ALogThatCannotBeForcedToTheStorageSplitsNothing) {
  Night night;
  const std::string log = smallLog(6, 82);
  writeFile(night.log, log);
  // The directory is part of the ending because the staging log is called CALLER too, and its
  // syncs are to succeed.
  auto result = splitFailingToSync(night, "/board/CALLER");
  EXPECT_EQ(result.exitStatus, 4);
  EXPECT_EQ(result.errors, "caller-log-split: " + night.log.string() +
                               ": cannot be forced to the storage: input/output error; check the "
                               "disk: the kernel's messages (journalctl -k) and the disk's health; "
                               "nothing was split, lest a crash take back part of what the state "
                               "counts as split\n");
  EXPECT_TRUE(night.dayFiles().empty());
  EXPECT_EQ(night.split().exitStatus, 0);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Durability, ADayFileThatCannotBeForcedToTheStorageIsSplitAgainOnce) {
  Night night;
  // Eight records of 64 bytes make the 512 bytes named in the expected line.
  const std::string log = testing_support::logRecords(
      {"*****", "12-13-88 a", "x", "*****", "12-14-88 b", "*****", "12-13-88 c", "y"});
  writeFile(night.log, log);
  // Only one of the two day files fails, but the whole range is split again. The entries for
  // 12-13-88 must still not appear twice, which the last comparison checks.
  auto result = splitFailingToSync(night, "/days/12-14-88");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "caller-log-split: " + (night.days / "12-14-88").string() +
                               ": cannot be forced to the storage: input/output error; check the "
                               "disk: the kernel's messages (journalctl -k) and the disk's health; "
                               "bytes 0 to 512 of the log are split again on the next run\n");
  EXPECT_EQ(night.split().exitStatus, 0);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

}  // namespace
}  // namespace nightly_tests
