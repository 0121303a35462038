// Console scripts: a run of console operations written as words, so that one
// script can drive the console of a real run (console_driver, at a terminal
// or into a pipe) and a pure console model in the test process.
//
// One step per word:
//   clear | hide | title | reset | restore
//   locate ROW COLUMN | window TOP BOTTOM | mode MODE COLOUR PAGE
//   print TEXT | line TEXT        TEXT may hold \xHH escapes and \\ for a backslash
//   lines FIRST LAST              printLine of numberedLine(FIRST) ... numberedLine(LAST)
// Any other step belongs to the driver; on a model it does nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace console_script {

// The bytes a TEXT stands for.
std::string decodeText(std::string_view text);

// The text of the n-th numbered line: its number, then a tail whose length
// varies from line to line, so that a row scrolled in the wrong place shows.
std::string numberedLine(int number);

// Performs one console step; false when the step is no console step.
// A malformed step throws std::invalid_argument.
bool perform(Console& console, std::string_view step);

// A pure console model after the steps; "end" stands for the restoreConsole of
// the normal end, and a "fail" step, like "end", stops the script.
Console modelAfter(const std::vector<std::string>& steps);

// What a UTF-8 terminal of the size shows of the model: code page 437 as UTF-8,
// clipped to the console's top-left corner, trailing blanks removed.
std::vector<std::string> shownRows(const Console& model, int rows, int columns);

}  // namespace console_script
