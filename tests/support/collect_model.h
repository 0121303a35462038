// What a collection leaves, worked out plainly from the day files before it
// and a calendar of its own (std::chrono's), so that the collector is judged
// by something other than its own date stepping and copying: the seven days
// before today, the whole records of their day files oldest date first in
// HEBDOMAX.DAT, those of the seven that hold no whole record deleted, every
// other file as it was. The collector's fuzz target compares a real run with
// it.
#pragma once

#include <chrono>
#include <string>

#include "scratch.h"

namespace testing_support {

// The date key of a day ("12-13-88").
std::string dateKeyOf(std::chrono::year_month_day day);

// What a collection leaves: every file of the directory, and the exit status.
// A week file that would pass 32767 records stops the run with "Overflow",
// the records before written, the day files from then on left alone.
struct CollectOutcome {
  Files files;
  int status = 0;
};

// The collection on the given day in a directory that holds the files.
CollectOutcome modelCollect(std::chrono::year_month_day today, Files files);

}  // namespace testing_support
