// Runs a program as a child process and collects what it wrote.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildOptions {
  std::filesystem::path directory;           // the child's current directory; empty: ours
  std::optional<std::string> standardInput;  // fed through a pipe; none: /dev/null
  std::vector<std::string> environment;      // NAME=value added to ours
  std::optional<long> fileSizeLimit;         // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  // Seconds after which SIGALRM ends a child that still runs (the alarm
  // outlives the exec): a run that blocks fails its test instead of holding
  // up the suite. None: no limit.
  std::optional<unsigned> timeLimit;
};

struct ChildResult {
  int exitStatus = -1;  // the exit status, or -1 when a signal ended the child
  int signal = 0;
  std::string output;  // standard output
  std::string errors;  // standard error
};

ChildResult runChild(const std::vector<std::string>& command, const ChildOptions& options = {});

// The command with directory as its current directory, nothing else set.
ChildResult runIn(const std::filesystem::path& directory, const std::vector<std::string>& command);

// The parts of a run: reads the child's output and error pipes until both
// end (closing them), and waits for the child to end.
void readToEnd(int output, int errors, ChildResult& result);
void waitForEnd(pid_t pid, ChildResult& result);

}  // namespace testing_support
