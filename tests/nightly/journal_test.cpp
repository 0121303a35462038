// The priority of each line where standard error is the journal's stream:
// JOURNAL_STREAM names the device and inode of standard error, here a file.
// An error gets <3>, a warning <4> (a replaced log), a notice <5> (a moved
// log); where the variable names another file, as a run started from a
// service with its standard error sent elsewhere inherits it, none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// The setting that names the file as the journal's stream.
std::string journalStream(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) ADD_FAILURE() << "cannot look at " << path;
  std::string setting = "JOURNAL_STREAM=";
  setting += std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  return setting;
}

struct Line {
  const char* what;
  // The nights before; the log the run then splits.
  std::function<fs::path(const Night&)> setUp;
  int status;
  std::function<std::string(const Night&, const fs::path& log)> line;  // without its prefix
  const char* prefix;
};

const std::string kLog = entry("12-13-88") + entry("12-14-88", 4);

fs::path splitOnce(const Night& night) {
  writeFile(night.log, kLog);
  EXPECT_EQ(night.split().exitStatus, 0);
  return night.log;
}

const std::vector<Line> kLines = {
    {"an error: a CALLER in DAYDIR that the split did not make",
     [](const Night& night) {
       writeFile(night.log, kLog);
       writeFile(night.days / "CALLER", entry("12-15-88"));
       return night.log;
     },
     2,
     [](const Night& night, const fs::path&) {
       return (night.days / "CALLER").string() +
              ": exists and was not made by caller-log-split; split it by hand with DIURNIX, or "
              "remove it";
     },
     "<3>"},
    {"a warning: a log replaced by another",
     [](const Night& night) {
       splitOnce(night);
       writeFile(night.board / "new", entry("12-16-88"));
       fs::rename(night.board / "new", night.log);
       return night.log;
     },
     0,
     [](const Night&, const fs::path& log) {
       return log.string() +
              ": is another log than the one split last time; the log is split from its start "
              "now";
     },
     "<4>"},
    {"a notice: a log copied to a new file",
     [](const Night& night) {
       splitOnce(night);
       const fs::path copy = night.scratch / "copied-CALLER";
       fs::copy_file(night.log, copy);
       return copy;
     },
     0,
     [](const Night&, const fs::path& log) {
       return log.string() + ": is another file than the one split last time, but its first " +
              std::to_string(kLog.size()) +
              " bytes are the bytes split: the log was moved or copied, and is taken as the same "
              "log; it is split on from there";
     },
     "<5>"},
};

TEST(Journal, EachLineHasItsPriorityWhereStandardErrorIsTheJournalsStream) {
  for (const Line& c : kLines) {
    for (bool journal : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (journal ? ", to the journal" : ", elsewhere"));
      Night night;
      const fs::path log = c.setUp(night);
      const fs::path errors = night.scratch / "errors", other = night.scratch / "other";
      writeFile(errors, "");
      writeFile(other, "");
      testing_support::ChildOptions options;
      options.environment = {"DIURNIX=" DIURNIX_PATH, journalStream(journal ? errors : other)};
      const auto result = testing_support::runChild(
          {"sh", "-c", "exec \"$@\" 2>>\"$0\"", errors.string(), splitProgram(), "--settle=0",
           log.string(), night.days.string()},
          options);

      EXPECT_EQ(result.exitStatus, c.status);
      std::string line = journal ? c.prefix : "";
      line += "caller-log-split: " + c.line(night, log) + "\n";
      EXPECT_EQ(readFile(errors), line);
    }
  }
}

}  // namespace
}  // namespace nightly_tests
