// The seven dates before today, as date keys ("12-13-88": two-digit month,
// day and year joined by hyphens), the names of the day files to collect.
#pragma once

#include <array>
#include <string>

#include "call_site.h"

// Entry k (1 to 7) is the key of the k-th day before today: entry 1 is
// yesterday, entry 7 the day one week before today.
struct DateWindow {
  std::array<std::string, 7> entries;
  const std::string& entry(int k) const { return entries[k - 1]; }
};

// The key of a date; the century is dropped.
std::string dateKey(int month, int day, int year);

// Today's key from the system clock (local time), read once per call. A clock
// that cannot be read ends the run with 68, "Device unavailable".
std::string todayKey(CallSite where = CallSite::current());

// Steps the key back by one day, in place; only the digits change. The step
// back from March 1 goes to February 29 when the year field is divisible by 4
// (exact for 1901 to 2099), else to February 28; from 01-01-00 it goes to
// 12-31-99.
void previousDay(std::string& key);

// The window of the seven days before the given key: a run takes today's
// from the clock (todayKey), a test any day it likes.
DateWindow dateWindowBefore(std::string today);
