// The lines on standard error: one per failure report, naming the program,
// the file concerned and what went wrong, in the platform's words where it
// gave an error number; one when DIURNIX found no CALLER. They appear only
// when standard error is not the file standard output goes to, so that
// output and errors sent into one file or pipe hold the report once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "fault_support.h"
#include "report_line.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::runChild;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

ChildResult runIn(const fs::path& directory, std::vector<std::string> command,
                  bool errorsToOutput = false) {
  if (errorsToOutput) command.insert(command.begin(), {"sh", "-c", "exec \"$@\" 2>&1", "sh"});
  ChildOptions options;
  options.directory = directory;
  return runChild(command, options);
}

struct FailureCase {
  const char* what;
  std::vector<std::string> log;
  const char* directoryName;  // made a directory before the run; empty for none
  int status;
  std::string line;
};

TEST(StandardError, AFailureReportHasOneLineThere) {
  const std::vector<FailureCase> cases = {
      {"a day file that is a directory", joined({entry("first", "12-01-88", 1)}), "12-01-88",
       kPathFileAccessError,
       "DIURNIX: 12-01-88: Is a directory (Path/File access error, code 75)\n"},
      {"a date that is no file name", joined({entry("first", "12:01:88", 1)}), "", 64,
       "DIURNIX: 12:01:88: Bad file name (code 64)\n"},
      {"a date that would move the cursor", joined({entry("first", "\x1b[2J1-88", 1)}), "", 64,
       "DIURNIX: \\x1B[2J1-88: Bad file name (code 64)\n"},
      {"a date with a slash, a delete and a byte above 127",
       {"*****", "1\x7f\xba/1-88"},
       "",
       64,
       "DIURNIX: 1\\x7F\\xBA/1-88: Bad file name (code 64)\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", logRecords(c.log));
    if (*c.directoryName) fs::create_directory(scratch / c.directoryName);

    const ChildResult run = runIn(scratch.path(), {DIURNIX_PATH});

    EXPECT_EQ(run.exitStatus, c.status) << run.errors;
    EXPECT_EQ(run.errors, c.line);
  }
}

TEST(StandardError, ErrorsSentWithTheOutputHoldTheReportOnce) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", logRecords(entry("first", "12-01-88", 1)));
  fs::create_directory(scratch / "12-01-88");

  const ChildResult run = runIn(scratch.path(), {DIURNIX_PATH}, true);

  EXPECT_EQ(run.exitStatus, kPathFileAccessError) << run.errors;
  EXPECT_TRUE(endsWithReport(run.output, "Path/File access error", kSplitterModule));
  EXPECT_EQ(run.output.find("DIURNIX: "), std::string::npos) << run.output;
}

// A log named in small letters, as a board on another system may have
// written it, is not the log: the run splits nothing and says so.
TEST(StandardError, AMissingCallerLogIsNamedThere) {
  for (bool errorsToOutput : {false, true}) {
    SCOPED_TRACE(errorsToOutput ? "errors with the output" : "errors apart");
    ScratchDirectory scratch;
    const std::string log = logRecords(entry("first", "12-01-88", 1));
    writeFile(scratch / "caller", log);

    const ChildResult run = runIn(scratch.path(), {DIURNIX_PATH}, errorsToOutput);

    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (Files{{"caller", log}, {"CALLER", ""}}));
    const std::string note = "DIURNIX: CALLER not found in " +
                             fs::canonical(scratch.path()).string() +
                             "; created it empty, nothing split\n";
    EXPECT_EQ(run.errors, errorsToOutput ? "" : note);
    EXPECT_EQ(run.output.find("DIURNIX: "), std::string::npos) << run.output;
  }
}

// Under systemd, standard error is the journal's stream, and there each line
// begins with its priority: a failure is an error (<3>), a log not found a
// notice (<5>). Where standard error is not the stream that JOURNAL_STREAM
// names, or nothing is named, the lines stay as they are.
TEST(StandardError, LinesToTheJournalBeginWithTheirPriority) {
  struct Line {
    const char* what;
    std::vector<std::string> command;
    const char* directoryName;  // made a directory before the run; empty for none
    const char* logName;        // where the log is written
    int status;
    std::string line;  // the directory's path stands for <dir>
    std::string priority;
  };
  const std::string log = logRecords(joined({entry("first", kWindowOldest, 1)}));
  const std::vector<Line> lines = {
      {"a failed split",
       {DIURNIX_PATH},
       kWindowOldest,
       "CALLER",
       kPathFileAccessError,
       "DIURNIX: 12-06-88: Is a directory (Path/File access error, code 75)\n",
       "<3>"},
      {"a log not found",
       {DIURNIX_PATH},
       "",
       "caller",
       0,
       "DIURNIX: CALLER not found in <dir>; created it empty, nothing split\n",
       "<5>"},
      {"a failed collection", collectorAtDecember13(), kWindowOldest, "CALLER",
       kPathFileAccessError,
       "HEBDOMAX: 12-06-88: Is a directory (Path/File access error, code 75)\n", "<3>"},
  };
  struct Stream {
    const char* what;
    JournalStream stream;
    bool prefixed;
  };
  const Stream streams[] = {
      {"standard error is the stream named", JournalStream::kStandardError, true},
      {"another file is named", JournalStream::kAnotherFile, false},
      {"nothing is named", JournalStream::kUnset, false},
  };
  for (const Line& each : lines) {
    for (const Stream& stream : streams) {
      SCOPED_TRACE(std::string(each.what) + ", " + stream.what);
      ScratchDirectory scratch;
      writeFile(scratch / each.logName, log);
      if (*each.directoryName) fs::create_directory(scratch / each.directoryName);

      const ChildResult run = runIn(scratch.path(), withJournalStream(stream.stream, each.command));

      EXPECT_EQ(run.exitStatus, each.status) << run.errors;
      std::string line = each.line;
      if (const std::size_t at = line.find("<dir>"); at != std::string::npos) {
        line.replace(at, 5, fs::canonical(scratch.path()).string());
      }
      EXPECT_EQ(run.errors, (stream.prefixed ? each.priority : "") + line);
    }
  }
}

}  // namespace
