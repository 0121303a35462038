/*
 * Keeps the identity of the split part in step with the log as records are split. Records enter a
 * window of at most kWindowRecords; those pushed out go into the running checksum, oldest first,
 * and windowStart moves by the same number of bytes.
 */
#include "split_identity.h"

#include "caller_log.h"

namespace {

constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);

}  // namespace

std::int64_t SplitIdentity::offset() const {
  return windowStart + static_cast<std::int64_t>(windowSums.size()) * kRecord;
}

SplitTracker::SplitTracker(SplitIdentity identity, std::vector<std::uint8_t> windowBytes)
    : identity_(std::move(identity)), window_(std::move(windowBytes)) {}

void SplitTracker::advance(std::span<const std::uint8_t> records) {
  // Bytes after the last whole record are dropped here, not kept for the next call.
  const std::size_t whole = records.size() / caller_log::kRecordBytes * caller_log::kRecordBytes;
  records = records.first(whole);
  const std::size_t windowBytes = kWindowRecords * caller_log::kRecordBytes;
  if (records.size() >= windowBytes) {
    // The whole window and the records before the new one go into the checksum.
    identity_.beforeWindow.add(window_);
    // Added after the old window because the checksum runs over the log's bytes in order. With 100
    // records in the window and 600 arriving, the first 88 of them go in here and windowStart
    // moves by 188 records.
    identity_.beforeWindow.add(records.first(records.size() - windowBytes));
    identity_.windowStart +=
        static_cast<std::int64_t>(window_.size() + records.size() - windowBytes);
    window_.assign(records.end() - static_cast<std::ptrdiff_t>(windowBytes), records.end());
  } else {
    window_.insert(window_.end(), records.begin(), records.end());
    if (window_.size() > windowBytes) {
      // With 500 records in the window and 20 arriving, 8 leave and 512 stay.
      const std::size_t leaving = window_.size() - windowBytes;
      identity_.beforeWindow.add(std::span(window_).first(leaving));
      identity_.windowStart += static_cast<std::int64_t>(leaving);
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(leaving));
    }
  }
  // offset() counts these sums, so it is right again only once they are rebuilt for the new
  // window.
  identity_.windowSums.clear();
  for (std::size_t at = 0; at < window_.size(); at += caller_log::kRecordBytes) {
    identity_.windowSums.push_back(
        recordSum(std::span(window_).subspan(at, caller_log::kRecordBytes)));
  }
}
