// Any caller log, long ones included: the whole split runs in a scratch
// directory on a CALLER made from the input, beside a day file made from it
// where it asks for one. The run must not crash, must hand the file system
// no path outside the scratch directory, must leave there nothing but CALLER,
// unchanged, and day files, and must end with the day files and the exit
// status of the plain model of the split (tests/support/split_model.h).
//
// A short input describes a log of up to 32768 records, so that the limits of
// the log and of the day files are reached too:
//   bytes 0-1  how many times more one record of the body stands in its place
//   byte  2    which whole record of the body that is (modulo their number)
//   bytes 3-4  the whole records of a day file that is there before the run,
//              named by the date key of the log's first entry
//   byte  5    the length of a trailing piece after them (modulo 64)
//   the rest   the body: 64-byte records, then a trailing piece
// Counts are little-endian and capped at 32768 records, one past the most
// that a log or a day file can hold; a missing header byte counts as 0.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "console.h"
#include "file_system.h"
#include "program_frame.h"
#include "record_file.h"
#include "scratch.h"
#include "split_model.h"
#include "splitter.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Files;

constexpr std::size_t kRecord = 64;
constexpr std::size_t kMostRecords = 32768;
constexpr std::size_t kHeader = 6;

struct RunEnded {
  int status;
};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Removed with everything in it when the fuzzer exits.
std::optional<testing_support::ScratchDirectory> scratchParent;
fs::path scratch;  // the run's current directory, alone in scratchParent
bool callerSeen = false;

// Every path that the run hands to the file system, relative ones taken
// from the current directory.
void checkPath(const std::string& path) {
  const fs::path normal = (scratch / path).lexically_normal();
  const fs::path inside = normal.lexically_relative(scratch);
  check(!inside.empty() && *inside.begin() != "..");
  callerSeen = callerSeen || normal == scratch / "CALLER";
}

struct DescribedRun {
  std::string log;
  Files dayFiles;
};

// The date key of the log's first entry, if it has one.
std::optional<std::string> firstDateKey(const std::string& log) {
  for (std::size_t at = 0; at + 2 * kRecord <= log.size(); at += kRecord) {
    if (log.compare(at, 5, "*****") == 0) return log.substr(at + kRecord, 8);
  }
  return std::nullopt;
}

DescribedRun describedRun(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {};
  const std::size_t given = std::min(size, kHeader);
  std::copy_n(data, given, header);
  const std::string body(reinterpret_cast<const char*>(data) + given, size - given);
  const std::size_t repeats = header[0] | header[1] << 8;
  const std::size_t dayRecords = std::min<std::size_t>(header[3] | header[4] << 8, kMostRecords);
  const std::size_t dayTail = header[5] % kRecord;

  DescribedRun run;
  const std::size_t records = body.size() / kRecord;
  if (records == 0) {
    run.log = body;
  } else {
    const std::size_t after = (header[2] % records + 1) * kRecord;
    const std::string repeated = body.substr(after - kRecord, kRecord);
    run.log = body.substr(0, after);
    const std::size_t more = std::min(repeats, kMostRecords - std::min(records, kMostRecords));
    run.log.reserve(body.size() + more * kRecord);
    for (std::size_t n = 0; n < more; ++n) run.log += repeated;
    run.log += body.substr(after);
  }
  if (dayRecords + dayTail == 0) return run;
  const std::optional<std::string> key = firstDateKey(run.log);
  if (!key) return run;
  const testing_support::DayFileName day = testing_support::dayFileName(*key);
  if (day.failure != 0) return run;
  std::string& file = run.dayFiles[day.name];
  file.reserve(dayRecords * kRecord + dayTail);
  for (std::size_t n = 0; n < dayRecords; ++n) file += std::string(62, 'e') + "\r\n";
  file += std::string(dayTail, 'p');
  return run;
}

std::set<std::string> namesOf(const Files& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratchParent.emplace();
  fs::create_directory(scratchParent->path() / "work");
  fs::current_path(scratchParent->path() / "work");
  // As the run sees it, links resolved.
  scratch = fs::current_path();
  // The reports of failing runs would drown the fuzzer's own output.
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  setRunEnd([](int status) { throw RunEnded{status}; });
  disk::observePaths(checkPath);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
  const DescribedRun described = describedRun(data, size);
  testing_support::writeFile(scratch / "CALLER", described.log);
  for (const auto& [name, bytes] : described.dayFiles) {
    testing_support::writeFile(scratch / name, bytes);
  }

  int status = -1;
  callerSeen = false;
  console() = Console();
  try {
    char* arguments[] = {nullptr};
    runSplitter(std::span<char* const>(arguments, 0));
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  // A failure ends the run the bare way here, without the program frame, and
  // the process lives on: what a real end would release is released here.
  records::closeAll();
  records::unlockWorkingDirectory();

  const testing_support::SplitOutcome expected =
      testing_support::modelSplit(described.log, described.dayFiles);
  check(status == expected.status);
  check(callerSeen);
  check(testing_support::namesIn(scratchParent->path()) == std::set<std::string>{"work"});
  check(testing_support::namesIn(scratch) == namesOf(expected.files));
  check(testing_support::filesIn(scratch) == expected.files);
  return 0;
}
