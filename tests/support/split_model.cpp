/*
 * Plays the split through in memory, on a map from file names to bytes. The log is walked in
 * 64-byte records; a separator record and the date record after it open an entry, whose records
 * are appended to the day file that dayFileName derives from the date. The first failure ends the
 * walk and returns the files as they stand. The order of the checks decides which code comes out,
 * so it is part of the model.
 */
#include "split_model.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "program_texts.h"

namespace testing_support {
namespace {

constexpr std::size_t kRecord = 64;
constexpr std::size_t kText = 62;
constexpr std::size_t kKey = 8;
constexpr std::size_t kMaxRecords = 32767;  // of a log and of a day file
constexpr std::size_t kExtension = 3;

constexpr std::array<std::string_view, 9> kDevices = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                      "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kRefused = "\"+,:;<=>[]|*?";

char capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(std::string_view text) {
  return text.starts_with("*****");
}

}  // namespace

DayFileName dayFileName(std::string_view key) {
  if (key.size() != kKey) throw std::invalid_argument("a date key has eight characters");
  if (key.find_first_of("/\\") != std::string_view::npos) return {"", kBadFileName};
  std::string name;
  for (char c : key) name += capital(c);
  // Devices and drives are tested before the refused characters, which include the colon:
  // "LPT1:abc" gives 68, but "ABCD:123" gives 64.
  const bool device = name[4] == ':' && std::find(kDevices.begin(), kDevices.end(),
                                                  name.substr(0, 4)) != kDevices.end();
  if (device || name[1] == ':') return {"", kDeviceUnavailable};
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 || kRefused.find(c) != std::string_view::npos) {
      return {"", kBadFileName};
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == 0) return {"", kBadFileName};
  if (dot != std::string::npos) {
    if (name.find('.', dot + 1) != std::string::npos) return {"", kBadFileName};
    // "AB.12345" is cut to "AB.123"; the minimum keeps resize from lengthening a name with a
    // shorter extension, such as "ABCDEF.1".
    name.resize(std::min(name.size(), dot + 1 + kExtension));
  }
  return {name, 0};
}

SplitOutcome modelSplit(const std::string& log, Files dayFiles) {
  SplitOutcome outcome{std::move(dayFiles), 0};
  outcome.files["CALLER"] = log;
  auto failed = [&outcome](int status) { return SplitOutcome{std::move(outcome.files), status}; };
  // The division drops a trailing piece shorter than a record, so text(n) has its full 62 bytes
  // for every n below count.
  const std::size_t count = log.size() / kRecord;
  if (count > kMaxRecords) return failed(kOverflow);
  // Views into the log: the fuzz target runs the model on logs of 32767 records.
  auto text = [&](std::size_t n) { return std::string_view(log).substr(n * kRecord, kText); };

  std::size_t n = 0;
  while (n < count && !isSeparator(text(n))) ++n;
  while (n < count) {
    const std::string_view separator = text(n++);
    if (n == count) break;  // a separator as the last record starts no entry
    // The date record is taken without a separator test, so of two separators in a row the second
    // serves as the date and fails with 64 for its asterisks.
    const std::string_view date = text(n++);
    const DayFileName day = dayFileName(date.substr(0, kKey));
    if (day.failure != 0) return failed(day.failure);
    std::string& file = outcome.files[day.name];
    std::size_t records = file.size() / kRecord;
    if (records >= kMaxRecords) return failed(kOverflow);
    // A day file of 100 bytes holds one whole record and is cut to 64 before anything is appended.
    file.resize(records * kRecord);  // the entry overwrites a trailing piece
    // Past record 32767 the record number is no longer valid.
    auto append = [&](std::string_view record) {
      if (records == kMaxRecords) return false;
      file.append(record).append("\r\n");
      ++records;
      return true;
    };
    // This one always fits, as records is below the limit here. A file of 32766 records takes the
    // separator, and then the date fails with 63.
    append(separator);
    if (!append(date)) return failed(kBadRecordNumber);
    // The loop stops at the next separator without consuming it, leaving it for the outer loop to
    // open the next entry.
    for (; n < count && !isSeparator(text(n)); ++n) {
      if (!append(text(n))) return failed(kBadRecordNumber);
    }
  }
  return outcome;
}

Files splitDayFiles(const std::string& log) {
  SplitOutcome outcome = modelSplit(log);
  if (outcome.status != 0) {
    throw std::logic_error("the log does not split completely: status " +
                           std::to_string(outcome.status));
  }
  // The model stores the log itself under this name, and it is no day file.
  outcome.files.erase("CALLER");
  return outcome.files;
}

}  // namespace testing_support
