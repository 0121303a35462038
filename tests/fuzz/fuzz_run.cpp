#include "fuzz_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <vector>

#include "open_directory.h"
#include "record_file.h"
#include "run_end.h"
#include "scratch.h"

namespace fuzz_run {
namespace {

namespace fs = std::filesystem;

// Removed with everything in it when the fuzzer exits.
std::optional<testing_support::ScratchDirectory> scratchParent;
fs::path scratch;  // the flow's current directory, alone in scratchParent
// Both held open, and closed before the scratch goes.
std::optional<OpenDirectory> parentDirectory;
std::optional<OpenDirectory> scratchDirectory;
int startingDirectory = -1;

// The paths of this flow, relative to the scratch directory, normalised.
StringList seen;
// The names that the last input left in the scratch directory, where the
// checks of its files found them.
StringList leftBehind;
bool leftBehindKnown = false;
StringList listed;  // of a listing, and the ordinary files among them
StringList listedFiles;

std::vector<char*> arguments;
std::string artifactPrefix;

void leaveScratch() {
  if (startingDirectory >= 0) (void)::fchdir(startingDirectory);
}

// The names in the scratch directory that paths of flows mostly are: "." and a
// name in it, alone or after "./", taken as relative without allocating.
bool plainlyInside(std::string_view path, std::string& relative) {
  if (path == ".") {
    relative = path;
    return true;
  }
  if (path.starts_with("./")) path.remove_prefix(2);
  if (path.empty() || path == "." || path == ".." || path.find('/') != std::string_view::npos) {
    return false;
  }
  relative = path;
  return true;
}

// The path relative to the scratch directory, normalised; false when it lies
// outside. Relative paths are taken from the flow's current directory, the
// scratch.
bool insideScratch(std::string_view path, std::string& relative) {
  if (plainlyInside(path, relative)) return true;
  const fs::path normal = (scratch / path).lexically_normal();
  const fs::path inside = normal.lexically_relative(scratch);
  if (inside.empty() || *inside.begin() == "..") return false;
  relative = inside.native();
  return true;
}

}  // namespace

void initialize(int* argc, char*** argv) {
  startingDirectory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  scratchParent.emplace();
  fs::create_directory(scratchParent->path() / "work");
  scratch = fs::canonical(scratchParent->path() / "work");
  parentDirectory.emplace(scratchParent->path());
  scratchDirectory.emplace(scratch);
  leftBehindKnown = true;  // nothing yet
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

const fs::path& scratchHolding(const testing_support::Files& files) {
  if (leftBehindKnown) {
    for (std::size_t n = 0; n < leftBehind.size(); ++n) {
      if (!files.contains(leftBehind[n])) check(scratchDirectory->remove(leftBehind[n]));
    }
  } else {
    scratchDirectory->list(listed, listedFiles);
    for (std::size_t n = 0; n < listed.size(); ++n) fs::remove_all(scratch / listed[n]);
  }
  for (const auto& [name, bytes] : files) check(scratchDirectory->write(name, bytes));
  leftBehindKnown = false;  // until the checks of the flow's files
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
  parentDirectory->list(listed, listedFiles);
  check(listed.size() == 1 && listed[0] == "work");
  return status;
}

bool pathSeen(const std::string& relative) {
  static std::string normal;
  return insideScratch(relative, normal) && seen.contains(normal);
}

void checkFiles(const testing_support::Files& expected) {
  scratchDirectory->list(listed, listedFiles);
  // The names of a directory differ from one another.
  check(listed.size() == expected.size() && listedFiles.size() == listed.size());
  for (std::size_t n = 0; n < listed.size(); ++n) check(expected.contains(listed[n]));
  for (const auto& [name, bytes] : expected) check(scratchDirectory->holds(name, bytes));
  leftBehind.clear();
  for (std::size_t n = 0; n < listed.size(); ++n) leftBehind.added() = listed[n];
  leftBehindKnown = true;
}

void check(bool condition) {
  if (condition) return;
  leaveScratch();
  __builtin_trap();
}

void observePath(const std::string& path) {
  check(insideScratch(path, seen.added()));
}

}  // namespace fuzz_run
