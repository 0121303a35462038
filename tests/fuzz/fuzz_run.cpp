#include "fuzz_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "record_file.h"
#include "run_end.h"
#include "scratch.h"

namespace fuzz_run {
namespace {

namespace fs = std::filesystem;

// Removed with everything in it when the fuzzer exits.
std::optional<testing_support::ScratchDirectory> scratchParent;
fs::path scratch;  // the flow's current directory, alone in scratchParent
int startingDirectory = -1;
std::set<fs::path> seen;  // the paths of this flow, normalised

std::vector<char*> arguments;
std::string artifactPrefix;

void leaveScratch() {
  if (startingDirectory >= 0) (void)::fchdir(startingDirectory);
}

}  // namespace

void initialize(int* argc, char*** argv) {
  startingDirectory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  scratchParent.emplace();
  fs::create_directory(scratchParent->path() / "work");
  scratch = fs::canonical(scratchParent->path() / "work");
  // The reports of failing runs would drown the fuzzer's own output.
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);

  arguments.assign(*argv, *argv + *argc);
  for (const char* argument : arguments) {
    if (std::string_view(argument).starts_with("-artifact_prefix=")) return;
  }
  artifactPrefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  arguments.push_back(artifactPrefix.data());
  *argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  *argv = arguments.data();
}

const fs::path& freshScratch() {
  for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
  return scratch;
}

int runFlow(const std::function<void()>& flow) {
  seen.clear();
  fs::current_path(scratch);
  int status = -1;
  try {
    flow();
    status = 0;
  } catch (const RunCompleted&) {
    status = 0;
  } catch (const RunFailure& failure) {
    status = failure.code;
  }
  // What the end of the process would release.
  (void)records::closeAllReporting();
  records::unlockWorkingDirectory();
  leaveScratch();
  check(testing_support::namesIn(scratchParent->path()) == std::set<std::string>{"work"});
  return status;
}

bool pathSeen(const std::string& relative) {
  return seen.contains(scratch / relative);
}

void checkFiles(const testing_support::Files& expected) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : expected) names.insert(name);
  check(testing_support::namesIn(scratch) == names);
  check(testing_support::filesIn(scratch) == expected);
}

void check(bool condition) {
  if (condition) return;
  leaveScratch();
  __builtin_trap();
}

void observePath(const std::string& path) {
  // Relative paths are taken from the flow's current directory, the scratch.
  const fs::path normal = (scratch / path).lexically_normal();
  const fs::path inside = normal.lexically_relative(scratch);
  check(!inside.empty() && *inside.begin() != "..");
  seen.insert(normal);
}

}  // namespace fuzz_run
