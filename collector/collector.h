// HEBDOMAX, the week collector: replaces the week file HEBDOMAX.DAT with every
// whole record of the day files of the seven days before today, oldest date
// first, deletes those of the seven day files that hold no whole record, and
// reports the span of dates.
//
// The week file is a record file of 64-byte records copied byte for byte from
// the day files (terminators included), with nothing between days.
#pragma once

#include <cstdint>
#include <string>

// The whole run, for the seven days before today, a date key ("12-14-88":
// todayKey() at the clock's today); never returns.
[[noreturn]] void runCollector(const std::string& today);

// Opens (creating if missing) the week file in slot 1 with one 64-byte field.
void openWeekFile();

// Makes the week file anew, once the old one is deleted, and opens it as
// openWeekFile does; whatever another process put in its place meanwhile
// ends the run and is not written through (records::createAnew).
void createWeekFileAnew();

// Appends records 1 to count of the open day file to the week file, each at
// the week file's record count + 1, taken afresh before every write.
void copyDayFile(std::int16_t count);
