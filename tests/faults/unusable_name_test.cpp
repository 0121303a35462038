// Names that cannot become open record files: a day file that is a
// directory, a path that goes through an ordinary file, and a process that
// may open no further file. The runs stop with the code of the refusal and
// leave every file as it was, the records written before included.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "fault_support.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kNoModule;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::writeFile;

const std::string kLog =
    logRecords(joined({entry("first", "12-01-88", 3), entry("second", "12-02-88", 2),
                       entry("third", "12-03-88", 1)}));

TEST(UnusableNames, ADayFileThatIsADirectoryStopsTheSplitBeforeItsEntry) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", kLog);
  fs::create_directory(scratch / "12-02-88");

  auto run = runIn(scratch.path(), {DIURNIX_PATH});

  EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kSplitterModule));
  EXPECT_EQ(filesIn(scratch.path()),
            (Files{{"CALLER", kLog}, {"12-01-88", splitDayFiles(kLog).at("12-01-88")}}));
  EXPECT_TRUE(fs::is_empty(scratch / "12-02-88"));
  EXPECT_NE(run.output.find("first 3 "), std::string::npos);
  EXPECT_EQ(run.output.find("second"), std::string::npos) << "the refused entry was shown";
}

TEST(UnusableNames, APathThroughAnOrdinaryFileIsNotFound) {
  ScratchDirectory scratch;
  writeFile(scratch / "PLAIN", "an ordinary file");

  auto run = runIn(scratch.path(),
                   {RECORD_DRIVER_PATH, "open", "1", "KEPT", "64", "fields", "1", "64", "fit", "1",
                    "0", "written before", "write", "1", "1", "open", "2", "PLAIN/DAY", "64"});

  EXPECT_EQ(run.exitStatus, kPathNotFound) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path not found", kNoModule));
  EXPECT_EQ(filesIn(scratch.path()),
            (Files{{"PLAIN", "an ordinary file"},
                   {"KEPT", testing_support::logRecord("written before", "  ")}}));
}

// A run whose current directory was removed has no full path to its files:
// the log is not found, and nothing is made anywhere else.
TEST(UnusableNames, ARemovedCurrentDirectoryStopsTheSplitAtItsLog) {
  ScratchDirectory scratch;
  const fs::path gone = scratch / "gone";
  fs::create_directory(gone);

  auto run = runIn(gone, {"sh", "-c", "rmdir \"$PWD\" && exec \"$@\"", "sh", DIURNIX_PATH});

  EXPECT_EQ(run.exitStatus, kPathNotFound) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path not found", kSplitterModule));
  EXPECT_EQ(run.errors, "DIURNIX: CALLER: No such file or directory (Path not found, code 76)\n");
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

// Standard input, output and error, the directory's lock and one file more:
// the second record file that the program opens finds no free handle.
// Handles 3 and 4 left open by whoever started the test would take the places.
std::vector<std::string> withOneFreeHandle(std::vector<std::string> command) {
  command.insert(command.begin(),
                 {"sh", "-c", "exec 3>&- 4>&- && ulimit -n 5 && exec \"$@\"", "sh"});
  return command;
}

TEST(UnusableNames, TooManyOpenFilesStopTheSplitAtItsFirstDayFile) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", kLog);

  auto run = runIn(scratch.path(), withOneFreeHandle({DIURNIX_PATH}));

  EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kSplitterModule));
  EXPECT_EQ(filesIn(scratch.path()), (Files{{"CALLER", kLog}}));
}

// The real clock: faketime keeps a handle of its own open in the program.
// Whatever the dates, the first day file opened is refused before it is
// created.
TEST(UnusableNames, TooManyOpenFilesStopTheCollectorAtItsFirstDayFile) {
  ScratchDirectory scratch;
  writeFile(scratch / "HEBDOMAX.DAT", logRecords({"last week's 1"}));

  auto run = runIn(scratch.path(), withOneFreeHandle({HEBDOMAX_PATH}));

  EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kCollectorModule));
  static const std::regex kFirstDate(
      "Processing This Date : [0-9]{2}-[0-9]{2}-[0-9]{2}\r\n\r\n"
      "Path/File access error[^\r\n]*\r\n$");
  EXPECT_TRUE(std::regex_search(run.output, kFirstDate)) << run.output;
  // The week file was replaced by an empty one before the day file was refused.
  EXPECT_EQ(filesIn(scratch.path()), (Files{{"HEBDOMAX.DAT", ""}}));
}

}  // namespace
