/*
 * Runs the record driver as a child process and checks the failure report that closes its output.
 * A mismatch is recorded as a non-fatal gtest failure, so the calling test goes on.
 */
#include "record_test_helpers.h"

#include "failure.h"
#include "record_file.h"
#include "report_line.h"

namespace record_tests {

// Runs before the fixture's members are destroyed, so the slots are closed before here_ and
// scratch go away.
void InScratchDirectory::TearDown() {
  records::closeAll();
}

testing_support::ChildResult runDriver(const std::vector<std::string>& words,
                                       const std::filesystem::path& directory,
                                       std::optional<long> fileSizeLimit) {
  std::vector<std::string> command{RECORD_DRIVER_PATH};
  command.insert(command.end(), words.begin(), words.end());
  testing_support::ChildOptions options;
  options.directory = directory;
  options.fileSizeLimit = fileSizeLimit;
  options.timeLimit = kDriverTimeLimit;
  return testing_support::runChild(command, options);
}

std::string beforeReport(const std::string& output, int code) {
  const std::optional<testing_support::ReportLine> report = testing_support::reportAtEnd(output);
  if (!report || report->message != failure::message(code) ||
      report->module != testing_support::kNoModule) {
    ADD_FAILURE() << "no report of " << code << " at the end of the output "
                  << ::testing::PrintToString(output);
    return output;
  }
  return report->before;
}

void expectFailure(const testing_support::ChildResult& run, int code) {
  EXPECT_EQ(run.exitStatus, code) << "stderr: " << run.errors;
  // Called for its check alone; the text before the report is dropped here.
  beforeReport(run.output, code);
}

}  // namespace record_tests
