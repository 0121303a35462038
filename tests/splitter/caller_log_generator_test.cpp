// The caller-log generator that makes the sample and the large logs of the
// tests and benchmarks: the shape of its logs and its options.
#include "caller_log_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using caller_log::dateAfter;
using caller_log::LogOptions;
using caller_log::makeCallerLog;

// What the tests read back from the bytes of a log, independent of the options that made it.
struct Shape {
  std::size_t records = 0;
  std::size_t beforeFirstSeparator = 0;
  std::vector<std::string> dateKeys;  // of the entries, in log order
  std::size_t oddTerminators = 0;
};

Shape shapeOf(const std::string& log) {
  Shape shape;
  // The division drops a trailing piece, such as the 63 bytes of the second test.
  shape.records = log.size() / 64;
  for (std::size_t n = 0; n < shape.records; ++n) {
    const std::string record = log.substr(n * 64, 64);
    if (record.starts_with("*****")) {
      // An empty key list marks the first separator, so this has to come before the push_back.
      // Without a separator the field stays 0.
      if (shape.dateKeys.empty()) shape.beforeFirstSeparator = n;
      // An entry's date is the first eight characters of the record after its separator. If the
      // separator is the last record, substr starts at the end of the whole records, which is
      // still within the log, and does not throw.
      shape.dateKeys.push_back(log.substr((n + 1) * 64, 8));
    }
    if (record.substr(62) != "\r\n") ++shape.oddTerminators;
  }
  return shape;
}

TEST(CallerLogGenerator, ExactRecordCountWithEntriesInDateOrder) {
  LogOptions options;
  options.entries = 2000;
  options.dates = 60;
  options.records = 32767;
  const std::string log = makeCallerLog(options);

  ASSERT_EQ(log.size(), 32767u * 64);
  const Shape shape = shapeOf(log);
  EXPECT_EQ(shape.beforeFirstSeparator, 3u);
  EXPECT_EQ(shape.oddTerminators, 0u);
  ASSERT_EQ(shape.dateKeys.size(), 2000u);
  EXPECT_EQ(shape.dateKeys.front(), "12-13-88");
  // The 60 dates include the first one, so the last lies 59 days on.
  EXPECT_EQ(shape.dateKeys.back(), dateAfter("12-13-88", 59));
  EXPECT_EQ(std::set<std::string>(shape.dateKeys.begin(), shape.dateKeys.end()).size(), 60u);
  for (std::size_t i = 1; i < shape.dateKeys.size(); ++i) {
    // Together with the count of 60 this shows that no day is skipped and none comes back later.
    const std::string& key = shape.dateKeys[i];
    EXPECT_TRUE(key == shape.dateKeys[i - 1] || key == dateAfter(shape.dateKeys[i - 1], 1))
        << "entry " << i + 1 << ": " << key;
  }
  EXPECT_EQ(makeCallerLog(options), log) << "the same options gave other bytes";
  options.seed = 2;
  EXPECT_NE(makeCallerLog(options), log);
}

TEST(CallerLogGenerator, JunkAndOddTerminatorsLeaveSeparatorsAndDatesAlone) {
  LogOptions options;
  options.entries = 50;
  options.preamble = 5;
  options.junkPercent = 50;
  options.oddTerminatorPercent = 50;
  options.partialBytes = 63;
  const std::string log = makeCallerLog(options);

  EXPECT_EQ(log.size() % 64, 63u);
  const Shape shape = shapeOf(log);
  EXPECT_EQ(shape.beforeFirstSeparator, 5u);
  // Half the records are asked for; a floor of a quarter leaves room for the spread of a seeded
  // choice.
  EXPECT_GT(shape.oddTerminators, shape.records / 4);
  ASSERT_EQ(shape.dateKeys.size(), 50u);
  for (const std::string& key : shape.dateKeys) {
    // Comparing as text follows the calendar only because both ends lie in the same month and
    // year.
    EXPECT_TRUE(key >= "12-13-88" && key <= "12-17-88") << key;
  }
}

TEST(CallerLogGenerator, RefusesOptionsItCannotMeet) {
  LogOptions tooFew;
  tooFew.entries = 10;
  tooFew.records = 22;  // 3 before the first separator and 2 for each entry make 23
  EXPECT_THROW(makeCallerLog(tooFew), std::invalid_argument);
  // The smallest count that fits is accepted, so the limit is exact.
  tooFew.records = 23;
  EXPECT_EQ(makeCallerLog(tooFew).size(), 23u * 64);
  for (const char* date : {"13-01-88", "02-30-89", "1-1-88", "12/13/88"}) {
    LogOptions badDate;
    badDate.firstDate = date;
    EXPECT_THROW(makeCallerLog(badDate), std::invalid_argument) << date;
  }
}

TEST(CallerLogGenerator, DatesRunOverMonthsYearsAndLeapDays) {
  EXPECT_EQ(dateAfter("12-31-88", 1), "01-01-89");
  EXPECT_EQ(dateAfter("02-28-88", 1), "02-29-88");
  EXPECT_EQ(dateAfter("02-28-89", 1), "03-01-89");
  // 18 days reach 12-31, 31 more reach 01-31, and the last 11 give 02-11.
  EXPECT_EQ(dateAfter("12-13-88", 60), "02-11-89");
  EXPECT_EQ(dateAfter("12-31-99", 1), "01-01-00");
}

}  // namespace
