// Splits that fail and are mended: DIURNIX refused a day file, a full disk,
// DIURNIX's directory lock held, a second copy at work, a backlog of many
// runs and an entry too long for any. After each, the next good run leaves
// every entry exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "background_child.h"
#include "caller_log_generator.h"
#include "nightly_test_support.h"
#include "test_mount.h"
#include "waiting.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::readFile;
using testing_support::writeFile;

// A stand-in DIURNIX: a shell script that ends by running the real one.
fs::path writeDiurnix(const fs::path& script, const std::string& before) {
  // exec keeps the process: the real DIURNIX takes over the shell's process id and open
  // descriptors, and its exit status reaches caller-log-split as in a direct run.
  writeFile(script, "#!/bin/sh\n" + before + "exec '" DIURNIX_PATH "'\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// One that says it has started and waits until the test lets it go on.
fs::path writeHeldDiurnix(const fs::path& directory) {
  // The file started is made before the first look for go, so a test that sees it knows the script
  // is running and will stay so until go is written.
  return writeDiurnix(directory / "held-DIURNIX",
                      ": > '" + (directory / "started").string() + "'\nwhile [ ! -e '" +
                          (directory / "go").string() + "' ]; do sleep 0.01; done\n");
}

// One that adds the size of each run's log to the file runs.
fs::path writeCountingDiurnix(const fs::path& directory) {
  // CALLER is a relative name, so this counts the log in the directory DIURNIX is run in, before
  // the real one touches it. Each run appends one number.
  return writeDiurnix(directory / "counting-DIURNIX",
                      "wc -c < CALLER >> '" + (directory / "runs").string() + "'\n");
}

// The lines of caller-log-split's own among those on standard error.
int ourLines(const std::string& errors) {
  std::istringstream lines(errors);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    count += line.starts_with("caller-log-split: ");
  return count;
}

TEST(Mended, ADayFileThatIsADirectory) {
  Night night;
  // Keys that DIURNIX turns into other names (capitals, a cut extension, blanks
  // kept): what it wrote under them before it failed is taken back all the same.
  writeFile(night.days / "12-12-88", entry("12-12-88"));
  const std::string log = entry("12-12-88") + entry("ab-cd-ef") + entry("12.13888") +
                          entry("a b     ") + entry("12-14-88") + entry("12-15-88");
  writeFile(night.log, log);
  fs::create_directory(night.days / "12-14-88");
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 75);
  // DIURNIX's own line first, then ours.
  EXPECT_EQ(result.errors, std::string("DIURNIX: 12-14-88: Is a directory (Path/File access error, "
                                       "code 75)\ncaller-log-split: ") +
                               DIURNIX_PATH +
                               ": ended with exit status 75 (Path/File access error); bytes 0 "
                               "to 1152 of the log are split again on the next run, once the "
                               "cause is mended\n");
  EXPECT_EQ(night.dayFiles(), (Files{{"12-12-88", entry("12-12-88")}}))
      << "what DIURNIX wrote is taken back";
  EXPECT_FALSE(fs::exists(night.days / "CALLER")) << "the staging log is gone";

  fs::remove(night.days / "12-14-88");
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  Files expected = expectedDayFiles(log);
  expected["12-12-88"].insert(0, entry("12-12-88"));
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expected));
}

// The day files of a failed split are put back to what they were: an empty
// one stays, empty; one that was not there goes.
TEST(Mended, DayFilesBackAsTheyWereBeforeTheSplit) {
  Night night;
  writeFile(night.days / "12-13-88", "");
  writeFile(night.days / "12-14-88", entry("12-14-88"));
  const std::string log = entry("12-13-88") + entry("12-14-88") + entry("12-15-88");
  writeFile(night.log, log);
  // One that splits it all, then fails.
  const fs::path failing = night.scratch / "failing-DIURNIX";
  writeFile(failing, "#!/bin/sh\n'" DIURNIX_PATH "'\nexit 61\n");
  fs::permissions(failing, fs::perms::owner_all);
  auto result = night.split({"--settle=0"}, {"DIURNIX=" + failing.string()});
  EXPECT_EQ(result.exitStatus, 61);
  EXPECT_EQ(night.dayFiles(), (Files{{"12-13-88", ""}, {"12-14-88", entry("12-14-88")}}));
}

// A state that cannot be written is named as the state, with what to do for
// its cause.
TEST(Mended, AStateThatCannotBeWrittenIsNamed) {
  Night night;
  writeFile(night.log, entry("12-13-88"));
  fs::create_directory(night.days / (std::string(kStateName) + ".new"));
  writeFile(night.days / (std::string(kStateName) + ".new") / "in the way", "");
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.errors.starts_with("caller-log-split: " + (night.days / kStateName).string() +
                                        ": cannot be written: "))
      << result.errors;
  EXPECT_TRUE(night.dayFiles().empty());
}

TEST(Mended, ADiurnixEndedByASignal) {
  Night night;
  const std::string log = entry("12-13-88") + entry("12-14-88");
  writeFile(night.log, log);
  // $$ is the shell's own process id, so the script dies before its exec and the real DIURNIX
  // never runs.
  const fs::path killed = writeDiurnix(night.scratch / "killed-DIURNIX", "kill -TERM $$\n");
  auto result = night.split({"--settle=0"}, {"DIURNIX=" + killed.string()});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "caller-log-split: " + killed.string() +
                               ": was ended by SIGTERM; bytes 0 to 384 of the log are split "
                               "again on the next run, once the cause is mended\n");
  // Without a setting of its own this run gets the real DIURNIX again, and has to take both
  // entries from byte 0.
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Mended, AFullDisk) {
  // The mount is declared after the scratch directory that holds its mount point, so it is
  // destroyed first.
  testing_support::ScratchDirectory scratch;
  fault_tests::TestMount mount;
  const fs::path disk = scratch / "disk";
  // The 64 pages are ample for day files of 15360 bytes (6 entries of 40 records) once the filler
  // shrinks. Where no tmpfs can be mounted the test is skipped with the reason.
  if (std::string why = mount.mountTmpfs(disk, 64 * 4096); !why.empty()) GTEST_SKIP() << why;
  // The log stays off the small disk, so a lack of room touches only what is written in the day
  // directory.
  fs::create_directories(scratch / "board");
  fs::create_directories(disk / "days");
  const fs::path log = scratch / "board" / "CALLER";
  std::string text;
  for (int i = 0; i < 6; ++i) text += entry("12-1" + std::to_string(i) + "-88", 40);
  writeFile(log, text);
  auto split = [&] {
    return testing_support::runChild({"env", std::string("DIURNIX=") + DIURNIX_PATH, splitProgram(),
                                      "--settle=0", log.string(), (disk / "days").string()});
  };

  // The disk filled up, then room made a page at a time: some runs fail in
  // their own files (1), some in DIURNIX's (61), none leaves a duplicate.
  const fs::path filler = disk / "filler";
  {
    std::string page(4096, 'f');
    int handle = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    // Pages are written until write gives 0 or -1; the last one may be short, so the filler need
    // not end on a page boundary.
    while (::write(handle, page.data(), page.size()) > 0) {
    }
    ::close(handle);
  }
  bool sawDiskFull = false;
  int status = -1;
  // The first good run ends the loop. What a failed run leaves stays in place for the next one, so
  // the mending is tried on a nearly full disk too.
  for (int pages = 0; pages < 40 && status != 0; ++pages) {
    // The cut is the smaller of a page and what is left, as the size is unsigned and would wrap
    // below zero: 4096 goes to 0 and stays there.
    fs::resize_file(filler,
                    fs::file_size(filler) - std::min<std::uintmax_t>(4096, fs::file_size(filler)));
    auto result = split();
    status = result.exitStatus;
    if (status == 61) {
      sawDiskFull = true;
      EXPECT_NE(result.errors.find("ended with exit status 61 (Disk full)"), std::string::npos)
          << result.errors;
    }
    if (status != 0) {
      EXPECT_TRUE(status == 1 || status == 61) << status << result.errors;
      EXPECT_EQ(ourLines(result.errors), 1) << result.errors;
    }
  }
  // Without a 61 the loop would have tried only failures in caller-log-split's own files, and not
  // DIURNIX stopped midway.
  EXPECT_TRUE(sawDiskFull);
  ASSERT_EQ(status, 0);
  Files days = testing_support::filesIn(disk / "days");
  // There is no Night here to filter the list, so the two files are taken out by name; a staging
  // log left behind would count as unexpected.
  days.erase(kStateName);
  days.erase(kLockName);
  EXPECT_TRUE(sameDayFiles(days, expectedDayFiles(text)));
}

TEST(Mended, DiurnixLockHeld) {
  Night night;
  const std::string log = entry("12-13-88") + entry("12-14-88");
  writeFile(night.log, log);
  // A flock belongs to this one open of the directory, so it shuts out DIURNIX, which opens the
  // directory for itself. With LOCK_NB a lock already taken fails the test at once instead of
  // hanging it.
  const int held = ::open(night.days.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 70);
  EXPECT_NE(result.errors.find("ended with exit status 70 (Permission denied)"), std::string::npos)
      << result.errors;
  // The split waits to be put right, and cannot be while the lock is held.
  const std::string state = readFile(night.days / kStateName);
  EXPECT_NE(state.find("\npending 0 "), std::string::npos) << state;
  // The same status 70 comes from another place now: the first time DIURNIX was refused, this time
  // caller-log-split stops by itself and leaves its state file as it was, byte for byte.
  result = night.split();
  EXPECT_EQ(result.exitStatus, 70);
  EXPECT_EQ(result.errors, "caller-log-split: " + night.days.string() +
                               ": DIURNIX or HEBDOMAX is at work here (it holds the directory's "
                               "lock), and an unfinished split waits to be put right; run again "
                               "once it has ended; nothing was changed\n");
  EXPECT_EQ(readFile(night.days / kStateName), state);
  EXPECT_TRUE(night.dayFiles().size() <= 1);  // the staging log at most

  ::close(held);
  // With the lock free again, this run can put the pending split right and then take both entries.
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(TwoCopies, TheSecondIsRefusedAndNothingIsLost) {
  Night night;
  // 12-13-88 comes twice, so one day file takes two entries and their order counts as well.
  const std::string log = entry("12-13-88") + entry("12-14-88") + entry("12-13-88");
  writeFile(night.log, log);
  const fs::path held = writeHeldDiurnix(night.scratch.path());
  testing_support::BackgroundChild first(night.splitCommand(held.string()), night.scratch.path());
  // Without this wait the second copy could reach the lock first, and the refusal would fall on
  // the wrong one.
  ASSERT_TRUE(testing_support::waitUntil([&] { return fs::exists(night.scratch / "started"); }));
  // Every file is compared here, the state and the lock included, which dayFiles would leave out.
  const Files before = testing_support::filesIn(night.days);

  auto second = night.split();
  EXPECT_EQ(second.exitStatus, 3);
  EXPECT_EQ(second.errors, "caller-log-split: " + (night.days / kLockName).string() +
                               ": another caller-log-split is at work on this DAYDIR; let it "
                               "end; this run changed nothing\n");
  EXPECT_EQ(testing_support::filesIn(night.days), before);

  writeFile(night.scratch / "go", "");
  auto ended = first.drain();
  EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  // One more run must find nothing new: had the first not recorded how far it came, the entries
  // would now be there twice.
  EXPECT_EQ(night.split().exitStatus, 0);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(TwoCopies, ADiurnixLeftRunningByAKilledCopyStillHoldsTheLock) {
  Night night;
  const std::string log = entry("12-13-88") + entry("12-14-88");
  writeFile(night.log, log);
  const fs::path held = writeHeldDiurnix(night.scratch.path());
  testing_support::BackgroundChild first(night.splitCommand(held.string()), night.scratch.path(),
                                         true);
  ASSERT_TRUE(testing_support::waitUntil([&] { return fs::exists(night.scratch / "started"); }));
  // The command starts with env, which replaces itself with caller-log-split, so the process
  // killed is the copy itself and not a wrapper around it.
  first.kill(SIGKILL);  // the copy alone; its DIURNIX goes on

  // Status 3 with the copy dead shows that the lock lasts as long as its DIURNIX. A run let in now
  // would mend day files that are still being written.
  EXPECT_EQ(night.split().exitStatus, 3);
  writeFile(night.scratch / "go", "");
  // DIURNIX ends at some moment after go appears, so the split is tried until one run gets the
  // lock and mends what was left.
  ASSERT_TRUE(testing_support::waitUntil([&] { return night.split().exitStatus == 0; }));
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  EXPECT_FALSE(fs::exists(night.days / "CALLER"));
}

TEST(Backlog, AHundredThousandRecordsInRunsOfAtMost32767) {
  Night night;
  caller_log::LogOptions options;
  options.seed = 41;
  options.entries = 12000;
  options.dates = 10;
  // With no records before the first separator, all 100000 belong to entries and the total below
  // comes out exactly.
  options.preamble = 0;
  options.records = 100000;
  const std::string log = caller_log::makeCallerLog(options);
  writeFile(night.log, log);
  const fs::path counting = writeCountingDiurnix(night.scratch.path());
  // Words given here replace the default list, so --settle=0 has to be named again beside -v.
  auto result = night.split({"-v", "--settle=0"}, {"DIURNIX=" + counting.string()});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output,
            "caller-log-split: split 12000 entries (100000 records) into 10 day "
            "files\n");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  std::istringstream runs(readFile(night.scratch / "runs"));
  long total = 0, count = 0;
  for (long bytes; runs >> bytes; total += bytes, ++count) {
    EXPECT_LE(bytes, 32767 * 64);
    EXPECT_EQ(bytes % 64, 0);
  }
  // Three runs hold at most 98301 records, so 100000 need a fourth. Cuts fall between entries, a
  // little short of the limit, and the fourth run has ample room for that.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(total, 100000 * 64);
}

// A run holds one chunk of the log at a time: a backlog larger than the
// memory it may take is split all the same, and a limit too small for a
// chunk ends the run with its status and line, nothing lost, never an abort.
TEST(Backlog, AMillionRecordsUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a limit of address space";
#endif
  caller_log::LogOptions options;
  options.seed = 43;
  options.entries = 140000;
  options.dates = 60;
  options.preamble = 0;
  options.records = 1000000;
  const std::string log = caller_log::makeCallerLog(options);
  const Files expected = expectedDayFiles(log);
  for (const int mebibytes : {64, 16, 10}) {
    Night night;
    writeFile(night.log, log);
    auto result = testing_support::runChild(
        {"sh", "-c", "ulimit -v " + std::to_string(mebibytes * 1024) + " && exec \"$@\"", "sh",
         "env", std::string("DIURNIX=") + DIURNIX_PATH, splitProgram(), "--settle=0",
         night.log.string(), night.days.string()});
    EXPECT_EQ(result.signal, 0) << mebibytes << " MiB";
    if (mebibytes == 64) {
      EXPECT_EQ(result.exitStatus, 0) << result.errors;
    }
    if (result.exitStatus == 7) {
      EXPECT_EQ(result.errors,
                "caller-log-split: out of memory; free memory, or raise this run's "
                "limit; nothing is lost: the next run puts right what this one left "
                "and goes on\n");
    } else if (result.exitStatus != 0) {
      // DIURNIX under the same limit.
      EXPECT_TRUE(result.exitStatus == 1 || result.exitStatus == 7) << result.errors;
      EXPECT_EQ(ourLines(result.errors), 1) << result.errors;
    }
    ASSERT_EQ(night.split().exitStatus, 0) << mebibytes << " MiB";
    EXPECT_TRUE(sameDayFiles(night.dayFiles(), expected)) << mebibytes << " MiB";
  }
}

TEST(Backlog, AnEntryLongerThanOneRunIsRefusedWithItsOffset) {
  Night night;
  std::string log = entry("12-13-88");
  // This is 192, the end of the first entry's three records.
  const std::size_t longEntry = log.size();
  log += entry("12-14-88", 32768) + entry("12-15-88");
  writeFile(night.log, log);
  // The second pass begins where the first stopped, right at the long entry: the refusal is the
  // same and the first entry is not split again.
  for (int run = 0; run < 2; ++run) {
    auto result = night.split();
    EXPECT_EQ(result.exitStatus, 5);
    EXPECT_EQ(result.errors, "caller-log-split: " + night.log.string() + ": the entry at byte " +
                                 std::to_string(longEntry) +
                                 " holds more than 32767 records, more than DIURNIX can split; "
                                 "the log is split up to it; cut that entry down by hand\n");
    // Only the part before the long entry is modelled, as expectedDayFiles throws for an entry
    // that fits in no piece.
    EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log.substr(0, longEntry))));
  }
}

}  // namespace
}  // namespace nightly_tests
