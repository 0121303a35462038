// 32767 record transfers of 64 bytes through the record-file slots: writes
// that append, then reads of the same records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "record_file.h"

namespace {

// The same count serves both benchmarks, so their times can be compared directly.
constexpr int kRecords = 32767;
constexpr int kLength = 64;

// Gives a benchmark an empty directory of its own and makes it the working directory, since
// BENCH.DAT is opened by a relative name.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "recbench-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(directory_);
  }
  ~ScratchFile() {
    // The process steps out first, so that it is not standing in the directory it removes.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory_);
  }

 private:
  std::filesystem::path directory_;
};

void writeRecords(benchmark::State& state) {
  ScratchFile scratch;
  for (auto _ : state) {
    state.PauseTiming();
    // Without the old file each pass starts at record 1 and appends; a file left over would turn
    // later passes into overwrites.
    std::filesystem::remove("BENCH.DAT");
    records::open(1, "BENCH.DAT", kLength);
    auto [field] = records::defineFields(1, {kLength});
    // The field is filled once; writeRecord takes no data, so every write sends this same content.
    records::fitText(field, std::string(kLength, 'x'));
    state.ResumeTiming();
    for (int n = 1; n <= kRecords; ++n) records::writeRecord(1, n);
    state.PauseTiming();
    records::close(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(writeRecords)->Unit(benchmark::kMillisecond);

void readRecords(benchmark::State& state) {
  ScratchFile scratch;
  records::open(1, "BENCH.DAT", kLength);
  auto [field] = records::defineFields(1, {kLength});
  records::fitText(field, std::string(kLength, 'x'));
  // The records to read are written before the timed loop starts.
  for (int n = 1; n <= kRecords; ++n) records::writeRecord(1, n);
  for (auto _ : state) {
    for (int n = 1; n <= kRecords; ++n) records::readRecord(1, n);
    // Counts as a use of the field's data, so that the compiler keeps it.
    benchmark::DoNotOptimize(records::fieldText(field).data());
  }
  records::close(1);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(readRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
