// Realistic caller logs for samples, tests and benchmarks.
//
// A log is a plain sequence of 64-byte records: 62 characters of text, blank
// padded, then a 2-byte terminator (CR LF unless asked otherwise). After a few
// records that belong to no visit, each visit is an entry: a separator line of
// asterisks with the node number, the date record "12-13-88 (10:42) ...", the
// caller's name, what the caller did, and how the visit ended. The entries
// run in order of date and, within a date, of time.
//
// The same options always give the same bytes, on every platform: the random
// numbers come from a generator of our own, not from the standard library's
// distributions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace caller_log {

struct LogOptions {
  std::uint64_t seed = 1;
  int entries = 40;
  std::string firstDate = "12-13-88";  // MM-DD-YY
  int dates = 5;                       // the entries are spread over this many days
  int preamble = 3;                    // records before the first separator
  int junkPercent = 0;                 // share of further records given random bytes
  int oddTerminatorPercent = 0;        // share of records not ended by CR LF
  int partialBytes = 0;                // an incomplete record of this many bytes at the end
  std::optional<int> records;          // the exact number of whole records
};

// The log's bytes. Throws std::invalid_argument for options that cannot be
// met (a bad date, negative counts, an exact count too small for the entries).
std::string makeCallerLog(const LogOptions& options);

// The date key that lies the given number of days after a MM-DD-YY key.
std::string dateAfter(const std::string& dateKey, int days);

}  // namespace caller_log
