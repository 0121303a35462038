// Files and directories that an ordinary user may not write: the programs
// run as an unprivileged user (root passes every permission check) and end
// with "Path/File access error" (75), leaving what they wrote before (a
// CALLER that the user may only read: read_only_test.cpp); a directory that
// the user may not read is worked in unlocked, and the runs say so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "fake_clock.h"
#include "fault_support.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"
#include "unprivileged_user.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::asUnprivilegedUser;
using testing_support::atClock;
using testing_support::ChildResult;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::reachableCopy;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::whyNoUnprivilegedRun;
using testing_support::writeFile;

constexpr fs::perms kReadableByAll =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kWritableByAll =
    kReadableByAll | fs::perms::group_write | fs::perms::others_write;
constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

// The runs work in <scratch>/work, a directory of root's that the user may
// enter and read but not write, with copies of the programs in
// <scratch>/programs.
class AsUnprivilegedUser : public testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(scratch.path(), kOpenToAll);
    freshWorkDirectory();
    const std::string why = whyNoUnprivilegedRun(work);
    if (!why.empty()) GTEST_SKIP() << why;
    splitter = reachableCopy(DIURNIX_PATH, scratch / "programs");
    collector = atClock(kDecember13, {reachableCopy(HEBDOMAX_PATH, scratch / "programs")});
  }

  void freshWorkDirectory() {
    fs::remove_all(work);
    fs::create_directory(work);
    fs::permissions(work, kOpenToAll);
  }

  void writeWith(const std::string& name, const std::string& bytes, fs::perms perms) {
    writeFile(work / name, bytes);
    fs::permissions(work / name, perms);
  }

  ChildResult run(const std::vector<std::string>& command) {
    return runIn(work, asUnprivilegedUser(command));
  }

  ScratchDirectory scratch;
  const fs::path work = scratch / "work";
  std::string splitter;                // DIURNIX
  std::vector<std::string> collector;  // HEBDOMAX on December 13
};

const std::string kLog =
    logRecords(joined({entry("first", "12-01-88", 3), entry("second", "12-02-88", 2)}));

TEST_F(AsUnprivilegedUser, TheSplitStopsAtADayFileItMayNotCreateOrWrite) {
  const std::string earlier = logRecords({"an earlier run's record"});
  const Files days = splitDayFiles(kLog);
  struct Case {
    const char* what;
    fs::perms firstDayFile;  // none: the file is missing
    Files after;             // the day files as the run leaves them
    const char* refused;     // the day file that standard error names
  };
  const std::vector<Case> cases = {
      {"the first day file must be created", fs::perms::none, {}, "12-01-88"},
      {"the first day file takes its entry, the second must be created",
       kWritableByAll,
       {{"12-01-88", earlier + days.at("12-01-88")}},
       "12-02-88"},
      {"the first day file may only be read", kReadableByAll, {{"12-01-88", earlier}}, "12-01-88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshWorkDirectory();
    writeWith("CALLER", kLog, kReadableByAll);
    if (c.firstDayFile != fs::perms::none) writeWith("12-01-88", earlier, c.firstDayFile);

    auto run = this->run({splitter});

    EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
    EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kSplitterModule));
    // The refusal of the access the write needs, not the handle opened without it.
    EXPECT_EQ(run.errors, std::string("DIURNIX: ") + c.refused +
                              ": Permission denied (Path/File access error, code 75)\n");
    Files expected = c.after;
    expected["CALLER"] = kLog;
    EXPECT_EQ(filesIn(work), expected);
  }
}

TEST_F(AsUnprivilegedUser, TheCollectorCannotCreateOrReplaceTheWeekFile) {
  const std::string lastWeek = logRecords({"last week's 1", "last week's 2"});
  const std::string dayFile = logRecords(entry("oldest", kWindowOldest, 2));
  for (bool oldWeekFile : {false, true}) {
    SCOPED_TRACE(oldWeekFile ? "last week's file is not the user's to delete"
                             : "no week file yet: it cannot be created");
    freshWorkDirectory();
    writeWith(kWindowOldest, dayFile, kReadableByAll);
    if (oldWeekFile) writeWith("HEBDOMAX.DAT", lastWeek, kReadableByAll);

    auto run = this->run(collector);

    EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
    EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kCollectorModule));
    Files expected{{kWindowOldest, dayFile}};
    if (oldWeekFile) expected["HEBDOMAX.DAT"] = lastWeek;
    EXPECT_EQ(filesIn(work), expected);
  }
}

// A directory the user may write and enter but not read cannot be opened
// to be locked: the split and the collection go on unlocked, as they always
// could there, and say so on standard error, once (a warning where standard
// error is the journal), and not at all when it is the file of the output.
TEST_F(AsUnprivilegedUser, ADirectoryItMayNotReadIsWorkedInUnlockedAndSaysSo) {
  const std::string log =
      logRecords(joined({entry("first", kWindowOldest, 2), entry("second", "12-01-88", 1)}));
  const Files split = splitDayFiles(log);
  struct Run {
    std::string program;
    std::vector<std::string> command;
  };
  // The collection follows the split and gathers its day file of the week.
  const std::vector<Run> runs = {{"DIURNIX", {splitter}}, {"HEBDOMAX", collector}};
  enum class Errors { kApart, kWithTheOutput, kToTheJournal };
  for (Errors errors : {Errors::kApart, Errors::kWithTheOutput, Errors::kToTheJournal}) {
    const bool errorsToOutput = errors == Errors::kWithTheOutput;
    SCOPED_TRACE(errors == Errors::kApart          ? "errors apart"
                 : errors == Errors::kToTheJournal ? "errors to the journal"
                                                   : "errors with the output");
    freshWorkDirectory();
    writeWith("CALLER", log, kReadableByAll);
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_write | fs::perms::group_exec |
                              fs::perms::others_write | fs::perms::others_exec);
    for (const Run& each : runs) {
      SCOPED_TRACE(each.program);
      std::vector<std::string> command = each.command;
      if (errorsToOutput) command.insert(command.begin(), {"sh", "-c", "exec \"$@\" 2>&1", "sh"});
      if (errors == Errors::kToTheJournal) {
        command = withJournalStream(JournalStream::kStandardError, command);
      }

      const ChildResult result = run(command);

      EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
      const std::string line =
          each.program + ": " + fs::canonical(work).string() +
          ": cannot lock this directory (Permission denied); running unlocked\n";
      EXPECT_EQ(result.errors, errorsToOutput                    ? ""
                               : errors == Errors::kToTheJournal ? "<4>" + line
                                                                 : line);
      EXPECT_EQ(result.output.find(each.program + ": "), std::string::npos) << result.output;
    }
    Files expected = split;
    expected["CALLER"] = log;
    expected["HEBDOMAX.DAT"] = split.at(kWindowOldest);
    EXPECT_EQ(filesIn(work), expected) << "the runs did not do their work";
  }
}

}  // namespace
