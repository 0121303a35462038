// Any week of day files, on any day from 1901 to 2099: the whole collection
// runs in a scratch directory on day files made from the input, with today
// set by the input. The run must not crash, must hand the file system no path
// outside the scratch directory, and must end with the files and the exit
// status of the plain model of the collection (tests/support/collect_model.h):
// the week file of the seven days before today, the empty ones among their
// day files deleted, every other file as it was.
//
// An input:
//   bytes 0-2  today, as days after January 1, 1901 (little-endian, modulo
//              the days up to December 31, 2099)
//   then pairs of bytes, one a file, a later pair for the same file replacing
//   an earlier one:
//     first    which file, modulo 11: 0 today's day file, 1 to 9 that of the
//              day so many days before today, 10 the week file HEBDOMAX.DAT
//     second   its length: (byte modulo 8) whole records, then a trailing
//              piece of (byte / 8) bytes
// A missing byte of today counts as 0; a last odd byte is left unused.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "collect_model.h"
#include "collector.h"
#include "console.h"
#include "fuzz_run.h"
#include "scratch.h"

namespace {

namespace chrono = std::chrono;
using fuzz_run::check;
using testing_support::Files;

constexpr std::size_t kRecord = 64;
constexpr chrono::sys_days kFirstDay = chrono::year(1901) / 1 / 1;
constexpr chrono::sys_days kLastDay = chrono::year(2099) / 12 / 31;
constexpr int kWeekFileChoice = 10;

struct DescribedRun {
  chrono::year_month_day today;
  Files files;
};

// count records of 62 characters naming the file and their number, then CR LF,
// then a piece of tail bytes.
std::string fileBytes(const std::string& name, std::size_t count, std::size_t tail) {
  std::string bytes;
  bytes.reserve(count * kRecord + tail);
  for (std::size_t n = 1; n <= count; ++n) {
    const std::size_t start = bytes.size();
    bytes.append(name).append(" record ").append(std::to_string(n));
    bytes.resize(start + kRecord - 2, '.');
    bytes.append("\r\n");
  }
  bytes.append(tail, 'p');
  return bytes;
}

DescribedRun describedRun(const std::uint8_t* data, std::size_t size) {
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < size) offset |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  }
  const auto span = static_cast<std::uint32_t>((kLastDay - kFirstDay).count() + 1);
  const chrono::sys_days today = kFirstDay + chrono::days(offset % span);
  DescribedRun run{today, {}};
  for (std::size_t at = 3; at + 1 < size; at += 2) {
    const int choice = data[at] % 11;
    const std::string name = choice == kWeekFileChoice
                                 ? "HEBDOMAX.DAT"
                                 : testing_support::dateKeyOf(today - chrono::days(choice));
    run.files[name] = fileBytes(name, data[at + 1] % 8, data[at + 1] / 8);
  }
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_run::initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DescribedRun described = describedRun(data, size);
  fuzz_run::scratchHolding(described.files);

  console() = Console();
  const std::string today = testing_support::dateKeyOf(described.today);
  const int status = fuzz_run::runFlow([&] { runCollector(today); });

  const testing_support::CollectOutcome expected =
      testing_support::modelCollect(described.today, std::move(described.files));
  check(status == expected.status);
  check(fuzz_run::pathSeen("HEBDOMAX.DAT"));
  fuzz_run::checkFiles(expected.files);
  return 0;
}
