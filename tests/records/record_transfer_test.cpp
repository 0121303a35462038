// Record counts and record transfers on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record_file.h"
#include "record_test_helpers.h"

namespace {

namespace fs = std::filesystem;
using record_tests::InScratchDirectory;
using testing_support::readFile;
using testing_support::writeFile;

constexpr int kLength = 64;
constexpr int kSlot = 1;

// Bytes that are never zero, so that zero-filling shows.
std::string pattern(std::size_t size) {
  std::string bytes;
  // The values run from 1 to 251 and then start again, so the 192 bytes of three records are all
  // different and a misplaced byte shows.
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 251 + 1);
  return bytes;
}

class RecordTransfer : public InScratchDirectory {};

TEST_F(RecordTransfer, CountsWholeRecordsOnly) {
  struct Case {
    std::uintmax_t size;
    int count;
  };
  // One byte short of a full record is not counted: 63 gives 0 and 127 gives 1. The last size is
  // one byte short of 32768 records and so gives 32767, the most a signed 16-bit count can hold.
  for (Case c : {Case{0, 0}, Case{63, 0}, Case{64, 1}, Case{127, 1}, Case{128, 2},
                 Case{64 * 32768 - 1, 32767}}) {
    SCOPED_TRACE(c.size);
    writeFile(scratch / "DAY", "");
    // Growing the file this way fills it with zeros without building two megabytes in memory; only
    // the size matters here.
    std::filesystem::resize_file(scratch / "DAY", c.size);
    records::open(kSlot, "DAY", kLength);
    EXPECT_EQ(records::recordCount(kSlot), c.count);
    records::close(kSlot);
  }
}

TEST_F(RecordTransfer, ReadsEveryCutOfAFileWithZerosPastTheEnd) {
  constexpr int kWholeRecords = 3;
  const std::string full = pattern(kWholeRecords * kLength);
  writeFile(scratch / "DAY", "");
  records::open(kSlot, "DAY", kLength);
  auto [record] = records::defineFields(kSlot, {kLength});
  // The file is rewritten under the open slot: nothing may be cached.
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE("file length " + std::to_string(length));
    // Shorter and longer contents replace the file while the slot stays open, so count and read
    // must both ask the file each time.
    writeFile(scratch / "DAY", full.substr(0, length));
    EXPECT_EQ(records::recordCount(kSlot), static_cast<int>(length / kLength));
    // Goes one record beyond the full file, so that a record wholly past the end is read at every
    // length.
    for (int n = 1; n <= kWholeRecords + 1; ++n) {
      std::size_t start = static_cast<std::size_t>((n - 1) * kLength);
      // With a length of 70, record 2 starts at 64 and has 6 bytes; the resize below adds 58
      // zeros. The comparison with start keeps substr from being called beyond the end, where it
      // throws.
      std::string expected = start < length ? full.substr(start, length - start) : "";
      expected.resize(kLength, '\0');
      records::readRecord(kSlot, n);
      // Stops at the first mismatch; otherwise one mistake would be reported for hundreds of
      // lengths.
      ASSERT_EQ(records::fieldText(record), expected) << "record " << n;
    }
  }
}

TEST_F(RecordTransfer, WritePastTheEndIsCountedAtOnce) {
  records::open(kSlot, "DAY", kLength);
  auto [record] = records::defineFields(kSlot, {kLength});
  records::fitText(record, pattern(kLength));
  records::writeRecord(kSlot, 3);
  EXPECT_EQ(records::recordCount(kSlot), 3);
  // Record 3 starts at byte 128, and the two records skipped before it read as zeros.
  EXPECT_EQ(readFile(scratch / "DAY"), std::string(2 * kLength, '\0') + pattern(kLength));
}

TEST_F(RecordTransfer, WritingRecordCountPlusOneAppendsExactlyOneRecord) {
  // A whole last record, and an incomplete one that the new record overwrites.
  for (std::size_t size : {std::size_t{2 * kLength}, std::size_t{2 * kLength + 22}}) {
    SCOPED_TRACE(size);
    const std::string before(size, 'o');
    writeFile(scratch / "DAY", before);
    records::open(kSlot, "DAY", kLength);
    auto [text, terminator] = records::defineFields(kSlot, {62, 2});
    records::fitText(text, "appended");
    records::fitText(terminator, "\r\n");
    // Two whole records are counted for both sizes, 128 and 150, so the new record is number 3 and
    // starts at byte 128. In the second case it covers the 22 leftover bytes.
    std::int16_t count = records::recordCount(kSlot);
    records::writeRecord(kSlot, count + 1);
    EXPECT_EQ(records::recordCount(kSlot), count + 1);
    records::close(kSlot);
    EXPECT_EQ(readFile(scratch / "DAY"),
              before.substr(0, 2 * kLength) + testing_support::logRecord("appended"));
  }
}

TEST_F(RecordTransfer, FarRecordWithinThirtyTwoBitsReadsAsZeros) {
  writeFile(scratch / "DAY", pattern(kLength));
  records::open(kSlot, "DAY", kLength);
  auto [record] = records::defineFields(kSlot, {kLength});
  // Fills the buffer with bytes that are not zero; otherwise the zeros expected next could simply
  // be what it held from the start.
  records::readRecord(kSlot, 1);
  // This record starts at (2^26 - 1) * 64 = 2^32 - 64, so its last byte is the last one within 32
  // bits.
  records::readRecord(kSlot, (1 << 26));  // the last record whose position fits in 32 bits
  EXPECT_EQ(records::fieldText(record), std::string(kLength, '\0'));
  records::close(kSlot);

  // 255 * 16843009 is 2^32 - 1, the greatest position of 32 bits.
  records::open(kSlot, "ODD", 255);
  auto [odd] = records::defineFields(kSlot, {255});
  // Record n starts at (n - 1) * 255, hence the added one. Only the start has to fit in 32 bits;
  // the record itself reaches beyond.
  records::readRecord(kSlot, 16843009 + 1);
  EXPECT_EQ(records::fieldText(odd), std::string(255, '\0'));
}

TEST_F(RecordTransfer, RecordLengthsReachFromOneTo32767) {
  for (int length : {1, 32767}) {
    SCOPED_TRACE(length);
    records::open(kSlot, "ANY", length);
    auto [whole] = records::defineFields(kSlot, {length});
    records::fitText(whole, "x");
    // Writing record 2 makes the file two records long, so the count also checks that the position
    // was computed with this length.
    records::writeRecord(kSlot, 2);
    EXPECT_EQ(records::recordCount(kSlot), 2);
    records::close(kSlot);
    // The next length must start with a missing file, not with bytes written at the former length.
    fs::remove(scratch / "ANY");
  }
}

TEST(TransferFailures, EndTheRunWithTheirCodes) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
    int code;
  };
  // It starts at 2^26 * 64 = 2^32, one record further than the last one that can be reached.
  const std::string farRecord = std::to_string((1 << 26) + 1);  // position 2^32
  // The record number is checked before the slot, so record 0 gives 63 even on a free slot, where
  // record 1 gives 52. The count fails with 6 as soon as it no longer fits in 16 bits.
  const Case cases[] = {
      {"read record 0", {"open", "1", "DAY", "64", "read", "1", "0"}, 63},
      {"write a negative record", {"open", "1", "DAY", "64", "write", "1", "-1"}, 63},
      {"read a 16-bit counter gone negative",
       {"open", "1", "DAY", "64", "read", "1", "-32768"},
       63},
      {"record number checked before the slot", {"read", "1", "0"}, 63},
      {"write record 0 on a free slot", {"write", "7", "0"}, 63},
      {"read beyond 32 bits", {"open", "1", "DAY", "64", "read", "1", farRecord}, 63},
      {"write beyond 32 bits", {"open", "1", "DAY", "64", "write", "1", farRecord}, 63},
      {"read a free slot", {"read", "1", "1"}, 52},
      {"write a closed slot", {"open", "1", "DAY", "64", "close", "1", "write", "1", "1"}, 52},
      {"count a free slot", {"count", "2"}, 52},
      {"read slot 300", {"read", "300", "1"}, 52},
      {"count of 32768 records", {"open", "1", "BIG", "64", "count", "1"}, 6},
      {"count of a file past 2 GiB", {"open", "1", "HUGE", "64", "count", "1"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    writeFile(scratch / "BIG", "");
    // Exactly 32768 whole records, one more than the largest count.
    std::filesystem::resize_file(scratch / "BIG", 64 * 32768);
    writeFile(scratch / "HUGE", "");
    // The size is 2^31 + 64 bytes, or 33554433 records. It lies beyond a signed 32-bit size, so
    // the overflow must be noticed and not wrapped into a small count.
    std::filesystem::resize_file(scratch / "HUGE", (std::uintmax_t{1} << 31) + 64);
    auto run = record_tests::runDriver(c.steps, scratch.path());
    record_tests::expectFailure(run, c.code);
    EXPECT_EQ(record_tests::beforeReport(run.output, c.code), "") << "nothing printed before";
  }
}

}  // namespace
