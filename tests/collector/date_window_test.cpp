// The seven date keys before today: the step back by one day, the window
// built from it, and today's key from the system clock.
#include "date_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "collector_test_support.h"
#include "fake_clock.h"

namespace {

struct Step {
  const char* before;
  const char* after;
};

TEST(PreviousDay, StepsBackOneDay) {
  const std::vector<Step> steps = {
      // Within a month, the leading zero written.
      {"12-13-88", "12-12-88"},
      {"12-10-88", "12-09-88"},
      {"12-20-88", "12-19-88"},
      {"12-31-88", "12-30-88"},
      {"07-02-88", "07-01-88"},
      // The first of every month.
      {"01-01-89", "12-31-88"},
      {"02-01-88", "01-31-88"},
      {"03-01-88", "02-29-88"},
      {"03-01-89", "02-28-89"},
      {"03-01-00", "02-29-00"},
      {"03-01-01", "02-28-01"},
      {"04-01-88", "03-31-88"},
      {"05-01-88", "04-30-88"},
      {"06-01-88", "05-31-88"},
      {"07-01-88", "06-30-88"},
      {"08-01-88", "07-31-88"},
      {"09-01-88", "08-31-88"},
      {"10-01-88", "09-30-88"},
      {"11-01-88", "10-31-88"},
      {"12-01-88", "11-30-88"},
      // Across the year field's wrap.
      {"01-01-01", "12-31-00"},
      {"01-01-00", "12-31-99"},
      // Only the digits are rewritten; what stands between them stays.
      {"03/01/88", "02/29/88"},
  };
  for (const Step& step : steps) {
    std::string key = step.before;
    previousDay(key);
    EXPECT_EQ(key, step.after) << "from " << step.before;
  }
}

struct Window {
  const char* today;
  std::vector<std::string> entries;  // entry 1 first
};

TEST(DateWindow, HoldsTheSevenDaysBeforeTodayNewestFirst) {
  const std::vector<Window> windows = {
      {"12-13-88", collector_tests::kDecember13Window},
      {"01-03-89",
       {"01-02-89", "01-01-89", "12-31-88", "12-30-88", "12-29-88", "12-28-88", "12-27-88"}},
      {"05-02-88",
       {"05-01-88", "04-30-88", "04-29-88", "04-28-88", "04-27-88", "04-26-88", "04-25-88"}},
      {"08-01-88",
       {"07-31-88", "07-30-88", "07-29-88", "07-28-88", "07-27-88", "07-26-88", "07-25-88"}},
      {"10-01-88",
       {"09-30-88", "09-29-88", "09-28-88", "09-27-88", "09-26-88", "09-25-88", "09-24-88"}},
      {"03-03-88",
       {"03-02-88", "03-01-88", "02-29-88", "02-28-88", "02-27-88", "02-26-88", "02-25-88"}},
      {"01-01-01",
       {"12-31-00", "12-30-00", "12-29-00", "12-28-00", "12-27-00", "12-26-00", "12-25-00"}},
      {"01-01-00",
       {"12-31-99", "12-30-99", "12-29-99", "12-28-99", "12-27-99", "12-26-99", "12-25-99"}},
  };
  for (const Window& window : windows) {
    const DateWindow built = dateWindowBefore(window.today);
    for (int k = 1; k <= 7; ++k) {
      EXPECT_EQ(built.entry(k), window.entries[k - 1])
          << "today " << window.today << ", entry " << k;
    }
  }
}

struct Clock {
  const char* clock;
  const char* key;
};

TEST(TodayKey, IsTheKeyOfTheSystemDateWithTheCenturyDropped) {
  const std::vector<Clock> clocks = {
      {"1988-12-13 12:00:00", "12-13-88"},
      {"2088-12-13 12:00:00", "12-13-88"},
      {"1989-01-03 00:00:01", "01-03-89"},
      {"2000-02-29 23:59:00", "02-29-00"},
      {"2001-10-05 12:00:00", "10-05-01"},
      // Past 2038 on a 32-bit target too.
      {"2040-03-01 12:00:00", "03-01-40"},
  };
  for (const Clock& clock : clocks) {
    auto run = collector_tests::runAt(clock.clock, {TODAY_PROBE_PATH}, ".");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, std::string(clock.key) + "\n") << "at " << clock.clock;
  }
}

struct ZoneClock {
  const char* zone;
  const char* clock;
  const char* key;
};

TEST(TodayKey, IsTheDateOfTheClockSetInTheLocalTimeOfTZ) {
  // Zones far from UTC, as POSIX rules that need no zone files: a clock read
  // as UTC, or a date taken in UTC, shows another day.
  const std::vector<ZoneClock> clocks = {
      {"TZ=<+14>-14", "1988-12-13 23:30:00", "12-13-88"},
      {"TZ=<-12>12", "1988-12-13 00:30:00", "12-13-88"},
      {"TZ=<+14>-14", "2040-02-29 23:30:00", "02-29-40"},
  };
  for (const ZoneClock& clock : clocks) {
    testing_support::ChildOptions options;
    options.environment = {clock.zone};
    auto run = testing_support::runChild(testing_support::atClock(clock.clock, {TODAY_PROBE_PATH}),
                                         options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, std::string(clock.key) + "\n") << clock.zone << " at " << clock.clock;
  }
}

}  // namespace
