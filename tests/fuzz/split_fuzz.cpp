// Any caller log, long ones included: the whole split runs in a scratch
// directory on a CALLER made from the input, beside a day file made from it
// where it asks for one. The run must not crash, must hand the file system
// no path outside the scratch directory, must leave there nothing but CALLER,
// unchanged, and day files, and must end with the day files and the exit
// status of the plain model of the split (tests/support/split_model.h).
//
// An input is a header and a body. Most describe short logs, which run
// quickly; a header that asks for a long run reaches the limits of the log
// and of the day files (the long seeds do):
//   byte  0    'L' for a long run; any other byte, a short one
//   bytes 1-2  how many times more one record of the body stands in its place
//   byte  3    which whole record of the body that is (modulo their number)
//   bytes 4-5  the whole records of a day file that is there before the run,
//              named by the date key of the log's first entry
//   byte  6    the length of a trailing piece after them (modulo 64)
//   the rest   the body: 64-byte records, then a trailing piece
// In a short run a count is its first byte modulo 16, its second unused. In
// a long one it is little-endian and capped at 32768 records, one past the
// most that a log or a day file can hold. A missing header byte counts as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console.h"
#include "fuzz_run.h"
#include "scratch.h"
#include "split_model.h"
#include "splitter.h"

namespace {

using fuzz_run::check;
using testing_support::Files;

constexpr std::size_t kRecord = 64;
constexpr std::size_t kMostRecords = 32768;
constexpr std::size_t kHeader = 7;
constexpr std::uint8_t kLongRun = 'L';
constexpr std::size_t kShortCounts = 16;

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
  const bool longRun = header[0] == kLongRun;
  auto count = [&](std::size_t at) -> std::size_t {
    if (!longRun) return header[at] % kShortCounts;
    return std::min<std::size_t>(header[at] | header[at + 1] << 8, kMostRecords);
  };
  const std::size_t repeats = count(1);
  const std::size_t dayRecords = count(4);
  const std::size_t dayTail = header[6] % kRecord;

  DescribedRun run;
  const std::size_t records = body.size() / kRecord;
  if (records == 0) {
    run.log = body;
  } else {
    const std::size_t after = (header[3] % records + 1) * kRecord;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_run::initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = fuzz_run::freshScratch();
  const DescribedRun described = describedRun(data, size);
  testing_support::writeFile(scratch / "CALLER", described.log);
  for (const auto& [name, bytes] : described.dayFiles) {
    testing_support::writeFile(scratch / name, bytes);
  }

  console() = Console();
  const int status = fuzz_run::runFlow([] {
    char* arguments[] = {nullptr};
    runSplitter(std::span<char* const>(arguments, 0));
  });

  const testing_support::SplitOutcome expected =
      testing_support::modelSplit(described.log, described.dayFiles);
  check(status == expected.status);
  check(fuzz_run::pathSeen("CALLER"));
  fuzz_run::checkFiles(expected.files);
  return 0;
}
