// The storage fills up in the middle of a run: "Disk full" (61), the part of
// the record that reached the file stays, the records before it are intact,
// the full file is closed before the report and the others after it, CALLER
// is unchanged and no day file that holds records loses any.
//
// A file size limit (RLIMIT_FSIZE) cuts a record in two. A real tmpfs, filled
// up to a known number of free pages first, refuses whole pages, so there
// the file ends on the page boundary inside an entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "fault_support.h"
#include "file_events.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"
#include "test_mount.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::readFile;
using testing_support::runChild;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::writeFile;

constexpr std::size_t kRecord = 64;

// A record's text as the echo shows it: the text and the blank after it.
std::string shown(const std::string& text) {
  return text + " ";
}

ChildResult runLimited(const std::vector<std::string>& command, const fs::path& directory,
                       long limit) {
  ChildOptions options;
  options.directory = directory;
  options.fileSizeLimit = limit;
  return runChild(command, options);
}

TEST(DiskFullAtTheFileSizeLimit, TheSplitKeepsThePartOfTheRecordThatFit) {
  ScratchDirectory scratch;
  const std::string log = logRecords(joined(
      {{"before any entry"}, entry("first", "12-01-88", 8), entry("second", "12-02-88", 100)}));
  // An earlier run's three records and a trailing piece that the entry overwrites.
  const std::string earlier = logRecords({"earlier 1", "earlier 2", "earlier 3"}) + "trailing";
  writeFile(scratch / "CALLER", log);
  writeFile(scratch / "12-02-88", earlier);
  // Three earlier records, 37 of the entry, and 30 bytes of its 38th ("second 36").
  const std::size_t limit = 3 * kRecord + 37 * kRecord + 30;

  auto run = runLimited({DIURNIX_PATH}, scratch.path(), static_cast<long>(limit));

  EXPECT_EQ(run.exitStatus, kDiskFull) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Disk full", kSplitterModule));
  Files days = splitDayFiles(log);
  const std::string kept = earlier.substr(0, 3 * kRecord) + days["12-02-88"];
  EXPECT_EQ(filesIn(scratch.path()), (Files{{"CALLER", log},
                                            {"12-01-88", days["12-01-88"]},
                                            {"12-02-88", kept.substr(0, limit)}}));
  EXPECT_NE(run.output.find(shown("second 36")), std::string::npos) << "the cut record not shown";
  EXPECT_EQ(run.output.find(shown("second 37")), std::string::npos) << "the run went on";
}

TEST(DiskFullAtTheFileSizeLimit, TheCollectorKeepsWhatReachedTheWeekFile) {
  ScratchDirectory scratch;
  const Files dayFiles{{kWindowOldest, logRecords(entry("oldest", kWindowOldest, 8))},
                       {kWindowThird, logRecords(entry("third", kWindowThird, 98))},
                       {"12-12-88", logRecords(entry("latest", "12-12-88", 3))}};
  for (const auto& [name, bytes] : dayFiles) writeFile(scratch / name, bytes);
  writeFile(scratch / "HEBDOMAX.DAT", logRecords({"last week's 1", "last week's 2"}));
  // The ten records of the oldest day, forty of the third and 20 bytes more.
  const std::size_t limit = 50 * kRecord + 20;

  auto run = runLimited(collectorAtDecember13(), scratch.path(), static_cast<long>(limit));

  EXPECT_EQ(run.exitStatus, kDiskFull) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Disk full", kCollectorModule));
  EXPECT_NE(run.output.find("Processing This Date : 12-08-88\r\n\r\nDisk full"), std::string::npos)
      << run.output;
  Files expected = dayFiles;
  expected["HEBDOMAX.DAT"] =
      (dayFiles.at(kWindowOldest) + dayFiles.at(kWindowThird)).substr(0, limit);
  // 12-07-88 was created empty and deleted again; the later dates were not reached.
  EXPECT_EQ(filesIn(scratch.path()), expected);
}

// A limit set by the shell (ulimit -f) comes with SIGXFSZ at its default,
// which would end the run at once, without a report and with the terminal
// as the run had set it: the run must report the full disk instead.
TEST(DiskFullAtTheFileSizeLimit, AShellsLimitIsReportedAsDiskFull) {
  ScratchDirectory scratch;
  const std::string log = logRecords(entry("first", "12-01-88", 20));
  writeFile(scratch / "CALLER", log);

  // One block of 512 bytes: eight records.
  auto run = runIn(scratch.path(), {"sh", "-c", "ulimit -f 1 && exec \"$0\"", DIURNIX_PATH});

  EXPECT_EQ(run.signal, 0) << "the run died of a signal";
  EXPECT_EQ(run.exitStatus, kDiskFull) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Disk full", kSplitterModule));
  EXPECT_EQ(
      filesIn(scratch.path()),
      (Files{{"CALLER", log}, {"12-01-88", splitDayFiles(log).at("12-01-88").substr(0, 512)}}));
}

// A tmpfs of 16 pages, mounted at <scratch>/disk; the output goes to a file
// beside it, off the small disk.
class DiskFullOnTmpfs : public testing::Test {
 protected:
  void SetUp() override {
    const std::string refused = disk_.mountTmpfs(disk, 16 * kPage);
    if (!refused.empty()) GTEST_SKIP() << "no tmpfs for the full disk: " << refused;
    writeFile(output, "");
  }

  // Fills the disk with a filler file until only the given number of pages stay free.
  void leaveFreePages(std::size_t pages) {
    writeFile(disk / "filler", std::string(freeBytes(disk) - pages * kPage, 'f'));
    ASSERT_EQ(freeBytes(disk), pages * kPage) << "the tmpfs does not count its space in pages";
  }

  // Runs the command in the small disk with standard output to the output
  // file; standard error stays a pipe of its own.
  ChildResult runThere(std::vector<std::string> command) {
    command.insert(command.begin(),
                   {"sh", "-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", output.string()});
    return runIn(disk, command);
  }

  static inline const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  static inline const int kRecordsInPage = static_cast<int>(kPage / kRecord);

  ScratchDirectory scratch;
  const fs::path disk = scratch / "disk";
  const fs::path output = scratch / "output";

 private:
  TestMount disk_;
};

TEST_F(DiskFullOnTmpfs, TheSplitStopsInsideAnEntryAndClosesTheDayFileBeforeTheReport) {
  // The first entry takes one page; the second has 40 records more than the last page holds.
  const std::string log = logRecords(joined({{"before any entry"},
                                             entry("first", "12-01-88", 8),
                                             entry("second", "12-02-88", kRecordsInPage + 38)}));
  writeFile(disk / "CALLER", log);
  ASSERT_NO_FATAL_FAILURE(leaveFreePages(2));
  const std::string filler = readFile(disk / "filler");
  FileEvents events(disk, output);

  const ChildResult run = runThere({DIURNIX_PATH});
  const std::vector<FileEvent> seen = events.take();

  EXPECT_EQ(run.exitStatus, kDiskFull) << run.errors;
  EXPECT_EQ(run.errors, "DIURNIX: 12-02-88: No space left on device (Disk full, code 61)\n");
  const std::string out = readFile(output);
  EXPECT_TRUE(endsWithReport(out, "Disk full", kSplitterModule));
  EXPECT_TRUE(closedAroundOutput(seen, "12-02-88", "CALLER"));
  Files days = splitDayFiles(log);
  EXPECT_TRUE(filesIn(disk) == (Files{{"CALLER", log},
                                      {"filler", filler},
                                      {"12-01-88", days["12-01-88"]},
                                      {"12-02-88", days["12-02-88"].substr(0, kPage)}}))
      << "the files differ from what the full disk must leave";
  // The record that found the disk full was shown, the one after it not.
  const std::string refused = "second " + std::to_string(kRecordsInPage - 1);
  const std::string next = "second " + std::to_string(kRecordsInPage);
  EXPECT_NE(out.find(shown(refused)), std::string::npos);
  EXPECT_EQ(out.find(shown(next)), std::string::npos) << "the run went on";
}

TEST_F(DiskFullOnTmpfs, TheCollectorStopsInTheWeekFileAndLeavesTheDayFiles) {
  const Files dayFiles{
      {kWindowOldest, logRecords(entry("oldest", kWindowOldest, 8))},
      {kWindowThird, logRecords(entry("third", kWindowThird, kRecordsInPage + 38))}};
  for (const auto& [name, bytes] : dayFiles) writeFile(disk / name, bytes);
  ASSERT_NO_FATAL_FAILURE(leaveFreePages(1));
  const std::string filler = readFile(disk / "filler");
  FileEvents events(disk, output);

  const ChildResult run = runThere(collectorAtDecember13());
  const std::vector<FileEvent> seen = events.take();

  EXPECT_EQ(run.exitStatus, kDiskFull) << run.errors;
  EXPECT_EQ(run.errors, "HEBDOMAX: HEBDOMAX.DAT: No space left on device (Disk full, code 61)\n");
  EXPECT_TRUE(endsWithReport(readFile(output), "Disk full", kCollectorModule));
  EXPECT_TRUE(closedAroundOutput(seen, "HEBDOMAX.DAT", kWindowThird));
  Files expected = dayFiles;
  expected["filler"] = filler;
  expected["HEBDOMAX.DAT"] =
      (dayFiles.at(kWindowOldest) + dayFiles.at(kWindowThird)).substr(0, kPage);
  EXPECT_TRUE(filesIn(disk) == expected) << "the files differ from what the full disk must leave";
}

}  // namespace
