/*
 * Works out a collection in memory: starting from an emptied week file, it walks from seven days
 * ago to yesterday and appends the whole records of each day file. An overflow returns the files
 * as they stand at that moment.
 */
#include "collect_model.h"

#include <cstdio>

#include "program_texts.h"

namespace testing_support {
namespace {

constexpr std::size_t kRecord = 64;
constexpr std::size_t kMaxRecords = 32767;  // of a day file and of the week file
constexpr const char* kWeekFile = "HEBDOMAX.DAT";

}  // namespace

std::string dateKeyOf(std::chrono::year_month_day day) {
  char key[9];
  std::snprintf(key, sizeof key, "%02u-%02u-%02d", static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()), static_cast<int>(day.year()) % 100);
  return key;
}

CollectOutcome modelCollect(std::chrono::year_month_day today, Files files) {
  CollectOutcome outcome{std::move(files), 0};
  // Creates the week file when there is none. The reference outlasts the erase below, since a map
  // leaves its other elements in place.
  std::string& week = outcome.files[kWeekFile];
  week.clear();
  // Counting in days crosses month ends: seven days before 03-01-88 is 02-23-88.
  const std::chrono::sys_days from = today;
  for (int daysBefore = 7; daysBefore >= 1; --daysBefore) {
    const std::string key = dateKeyOf(from - std::chrono::days(daysBefore));
    const auto found = outcome.files.find(key);
    // A missing day file is made by its opening, and found empty.
    const std::size_t records = found == outcome.files.end() ? 0 : found->second.size() / kRecord;
    if (records > kMaxRecords) return {outcome.files, kOverflow};
    for (std::size_t n = 0; n < records; ++n) {
      if (week.size() / kRecord == kMaxRecords) return {outcome.files, kOverflow};
      week += found->second.substr(n * kRecord, kRecord);
    }
    // A file of 63 bytes holds no whole record and is deleted too.
    if (records == 0 && found != outcome.files.end()) outcome.files.erase(found);
  }
  return outcome;
}

}  // namespace testing_support
