// Any caller log, long ones included: the whole split runs in a scratch
// directory on a CALLER made from the input, beside a day file made from it
// where it asks for one. The run must not crash, must hand the file system
// no path outside the scratch directory, must leave there nothing but CALLER,
// unchanged, and day files, and must end with the day files and the exit
// status of the plain model of the split (tests/support/split_model.h).
//
// Most inputs describe short logs, which run quickly: a header, then a body.
//   byte  0    any byte ('L' too, in an input of other than two bytes)
//   byte  1    how many times more one record of the body stands in its place
//              (modulo 16)
//   byte  2    which whole record of the body that is (modulo their number)
//   byte  3    the whole records of a day file that is there before the run,
//              named by the date key of the log's first entry (modulo 16)
//   byte  4    the length of a trailing piece after them (modulo 64)
//   the rest   the body: 64-byte records, then a trailing piece
// A missing header byte counts as 0.
//
// The limits of the log and of the day files take logs or day files of some
// 32767 records, which run a thousand times slower: an input of two bytes,
// "L" and a byte n, asks for long run n (modulo 5), each a single entry of
// the day 12-13-88 with one record after its date:
//   0  a log of 32767 records, the most it can hold: split whole
//   1  a log of 32768 records: "Overflow" before anything is written
//   2  a day file of 32767 records there before: "Overflow" at its opening
//   3  a day file of 32766: the separator fits, the date record is refused
//   4  a day file of 32764: filled to its last record
// Each has its seed. Only an input of exactly two bytes asks for one, so that
// most of the fuzzer's changes to these seeds (bytes inserted, removed, or
// crossed with other inputs) make short runs instead of repeating a long one,
// which finds nothing new: the fuzzer keeps no more of them and spends its
// time on the short ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console.h"
#include "fuzz_run.h"
#include "scratch.h"
#include "split_model.h"
#include "splitter.h"

namespace {

using fuzz_run::check;
using testing_support::Files;

constexpr std::size_t kRecord = 64;
constexpr std::size_t kMostRecords = 32767;
constexpr std::size_t kHeader = 5;
constexpr std::uint8_t kLongRun = 'L';
constexpr std::size_t kShortCounts = 16;

// What an input asks for: a body, one of its records repeated, and a day
// file before the run.
struct Description {
  std::string body;
  std::size_t repeats = 0;
  std::size_t repeated = 0;  // which whole record of the body
  std::size_t dayRecords = 0;
  std::size_t dayTail = 0;
};

Description shortRun(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {};
  const std::size_t given = std::min(size, kHeader);
  std::copy_n(data, given, header);
  return {std::string(reinterpret_cast<const char*>(data) + given, size - given),
          header[1] % kShortCounts, header[2], header[3] % kShortCounts, header[4] % kRecord};
}

Description longRun(std::uint8_t which) {
  const std::string entry = testing_support::logRecords({"*****", "12-13-88", "a caller"});
  switch (which % 5) {
    case 0:
      return {entry, kMostRecords - 3, 2, 0, 0};
    case 1:
      return {entry, kMostRecords - 2, 2, 0, 0};
    case 2:
      return {entry, 0, 0, kMostRecords, 0};
    case 3:
      return {entry, 0, 0, kMostRecords - 1, 0};
    default:
      return {entry, 0, 0, kMostRecords - 3, 0};
  }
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

DescribedRun describedRun(const Description& description) {
  const std::string_view body = description.body;
  DescribedRun run;
  const std::size_t records = body.size() / kRecord;
  if (records == 0) {
    run.log = body;
  } else {
    const std::size_t after = (description.repeated % records + 1) * kRecord;
    const std::string_view repeated = body.substr(after - kRecord, kRecord);
    const std::size_t more = description.repeats;
    run.log.reserve(body.size() + more * kRecord);
    run.log = body.substr(0, after);
    for (std::size_t n = 0; n < more; ++n) run.log += repeated;
    run.log += body.substr(after);
  }
  const std::size_t dayRecords = description.dayRecords;
  const std::size_t dayTail = description.dayTail;
  if (dayRecords + dayTail == 0) return run;
  const std::optional<std::string> key = firstDateKey(run.log);
  if (!key) return run;
  const testing_support::DayFileName day = testing_support::dayFileName(*key);
  if (day.failure != 0) return run;
  std::string& file = run.dayFiles[day.name];
  file.reserve(dayRecords * kRecord + dayTail);
  const std::string record = std::string(kRecord - 2, 'e') + "\r\n";
  for (std::size_t n = 0; n < dayRecords; ++n) file += record;
  file.append(dayTail, 'p');
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_run::initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DescribedRun described =
      describedRun(size == 2 && data[0] == kLongRun ? longRun(data[1]) : shortRun(data, size));
  Files before = std::move(described.dayFiles);
  before["CALLER"] = described.log;
  fuzz_run::scratchHolding(before);

  console() = Console();
  const int status = fuzz_run::runFlow([] {
    char* arguments[] = {nullptr};
    runSplitter(std::span<char* const>(arguments, 0));
  });

  const testing_support::SplitOutcome expected =
      testing_support::modelSplit(described.log, std::move(before));
  check(status == expected.status);
  check(fuzz_run::pathSeen("CALLER"));
  fuzz_run::checkFiles(expected.files);
  return 0;
}
