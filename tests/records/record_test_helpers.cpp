#include "record_test_helpers.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

#include "failure.h"
#include "record_file.h"

namespace record_tests {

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
  return testing_support::runChild(command, options);
}

std::string reportOpening(int code) {
  return "\r\n" + std::string(failure::message(code)) + " in module          at address ";
}

std::string beforeReport(const std::string& output, int code) {
  const std::string opening = reportOpening(code);
  std::size_t start = output.rfind(opening);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no report of " << code << " in output: " << ::testing::PrintToString(output);
    return output;
  }
  std::string address = output.substr(start + opening.size());
  bool wellFormed = address.size() == 11 && address[4] == ':' && address.substr(9) == "\r\n";
  for (std::size_t i = 0; wellFormed && i < 9; ++i) {
    char c = address[i];
    if (i != 4 && !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) {
      wellFormed = false;
    }
  }
  EXPECT_TRUE(wellFormed) << "report ends in " << ::testing::PrintToString(address);
  return output.substr(0, start);
}

void expectFailure(const testing_support::ChildResult& run, int code) {
  EXPECT_EQ(run.exitStatus, code) << "stderr: " << run.errors;
  beforeReport(run.output, code);
}

bool canBecomeUnprivileged() {
  pid_t pid = ::fork();
  if (pid == 0) {
    auto id = static_cast<uid_t>(kUnprivilegedUser);
    ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace record_tests
