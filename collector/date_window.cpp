#include "date_window.h"

#include <cerrno>
#include <ctime>

#include "failure.h"
#include "run_end.h"

namespace {

int field(const std::string& key, std::size_t at) {
  return (key[at] - '0') * 10 + (key[at + 1] - '0');
}

void setField(std::string& key, std::size_t at, int value) {
  key[at] = static_cast<char>('0' + value / 10);
  key[at + 1] = static_cast<char>('0' + value % 10);
}

constexpr std::size_t kMonth = 0;
constexpr std::size_t kDay = 3;
constexpr std::size_t kYear = 6;

// The last day of the month before the given one (2 to 12).
int lastDayOfMonthBefore(int month, int year) {
  switch (month) {
    case 3:
      return year % 4 == 0 ? 29 : 28;
    case 5:
    case 7:
    case 10:
    case 12:
      return 30;
    default:
      return 31;
  }
}

}  // namespace

std::string dateKey(int month, int day, int year) {
  std::string key = "00-00-00";
  setField(key, kMonth, month);
  setField(key, kDay, day);
  setField(key, kYear, year % 100);
  return key;
}

std::string todayKey(CallSite where) {
  // A clock that cannot be read (a 32-bit time past 2038, a date beyond the
  // calendar) gives no today, and no week to collect: the run ends before it
  // touches a file.
  timespec now{};
  std::tm local{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::localtime_r(&now.tv_sec, &local) == nullptr) {
    const int error = errno;
    fatalError(failure::kDeviceUnavailable, where,
               {"clock", error, error == 0 ? "cannot be read" : ""});
  }
  return dateKey(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

void previousDay(std::string& key) {
  const int month = field(key, kMonth);
  const int day = field(key, kDay);
  const int year = field(key, kYear);
  if (day >= 2) {
    setField(key, kDay, day - 1);
  } else if (month == 1) {
    setField(key, kMonth, 12);
    setField(key, kDay, 31);
    setField(key, kYear, (year + 99) % 100);  // 00 steps back to 99
  } else {
    setField(key, kDay, lastDayOfMonthBefore(month, year));
    setField(key, kMonth, month - 1);
  }
}

DateWindow dateWindowBefore(std::string today) {
  DateWindow window;
  for (std::string& entry : window.entries) {
    previousDay(today);
    entry = today;
  }
  return window;
}
