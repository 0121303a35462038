// The caller log and the day files as both DIURNIX and caller-log-split must
// read them; the one description of the format that the two programs share,
// so that they cannot drift apart.
//
// The log is a file of 64-byte records, no header, nothing between records:
// 62 characters of text (code page 437, trailing blanks included), then a
// 2-byte terminator. A trailing piece shorter than a record is no record. An
// entry is a separator (a record whose text begins with five asterisks), its
// date record (the record after it, whose first eight characters are the
// date key, "12-13-88"), and the records after that up to the next separator.
// The entry goes to the day file that its date key names in the log's
// directory. DIURNIX counts at most 32767 records in a log, a 16-bit number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace caller_log {

inline constexpr std::size_t kRecordBytes = 64;
inline constexpr std::size_t kTextBytes = 62;
inline constexpr std::size_t kTerminatorBytes = 2;
inline constexpr std::string_view kSeparatorMark = "*****";
inline constexpr std::size_t kDateKeyLength = 8;
// The most records that one run of DIURNIX counts in its log.
inline constexpr std::int64_t kMaxRunRecords = 32767;
// The log's name in the directory DIURNIX runs in.
inline constexpr std::string_view kLogName = "CALLER";

// Whether a record's text (or the record) begins an entry.
bool isSeparator(std::string_view text);
bool isSeparator(std::span<const std::uint8_t> record);

// The date key of an entry: the first eight characters of its date record.
std::string_view dateKeyOf(std::string_view dateRecord);

// Whether a date key names a file in another directory than the log's (it
// holds a slash or a backslash): DIURNIX refuses it with Bad file name.
bool leadsOutOfItsDirectory(std::string_view key);

// The day file a date key names, as DIURNIX opens it (the short-name rules of
// resolve_name.h: capitals, an extension cut to three characters); none, with
// the failure code DIURNIX ends with, for a key it refuses.
struct DayFileName {
  std::string name;  // empty when refused
  int refusal = 0;   // the failure code, when refused
};
DayFileName dayFileName(std::string_view key);

// Whether a name is one that dayFileName makes of some date key: eight
// characters, or fewer with an extension cut to three; no other file of a
// directory (CALLER among them) can bear such a name.
bool isDayFileName(std::string_view name);

}  // namespace caller_log
