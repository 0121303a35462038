/*
 * Runs the program that the DIURNIX_PATH macro names, with any arguments after it, and builds
 * expected day-file records by fixing the terminator of logRecords to CR LF.
 */
#include "splitter_test_support.h"

#include "scratch.h"

namespace splitter_tests {

namespace fs = std::filesystem;

testing_support::ChildResult runDiurnix(const fs::path& directory,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> command{DIURNIX_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing_support::runIn(directory, command);
}

std::string dayRecords(const std::vector<std::string>& texts) {
  return testing_support::logRecords(texts, "\r\n");
}

}  // namespace splitter_tests
