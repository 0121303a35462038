// Helpers of the collector tests: runs of the built programs under a clock
// set by the faketime library, day-file fixtures, and the screen that a
// finished run shows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "program_texts.h"

namespace collector_tests {

// The clock of most runs, and its window, entry 1 (yesterday) first.
using testing_support::kDecember13;
inline const std::vector<std::string> kDecember13Window = {
    "12-12-88", "12-11-88", "12-10-88", "12-09-88", "12-08-88", "12-07-88", "12-06-88"};

inline constexpr std::string_view kTitle =
    "HEBDOMAX - Version 1.0 - Process The Callers Log For The Past 7 Days";
using testing_support::kMakerNotice;

// Runs a program (path and arguments) in directory with the clock starting at
// clock ("YYYY-MM-DD hh:mm:ss"); standard output is a pipe.
testing_support::ChildResult runAt(const std::string& clock, std::vector<std::string> command,
                                   const std::filesystem::path& directory);

// HEBDOMAX in directory with the clock at clock.
testing_support::ChildResult runCollectorAt(const std::string& clock,
                                            const std::filesystem::path& directory);

// count 64-byte records, each naming its day and number, ended by terminator.
std::string dayRecords(std::string_view day, int count, std::string_view terminator = "\r\n");

// The 25 rows (80 code page 437 bytes each) of the screen just before the end
// of a normal run, for a window given entry 1 first.
std::vector<std::string> finishedScreen(const std::vector<std::string>& window);

// A screen row as a terminal shows it: UTF-8, trailing blanks removed.
std::string shownRow(std::string_view cp437Row);

}  // namespace collector_tests
