/*
 * Starts the programs under a set clock and builds the bytes the tests compare with. Both run
 * helpers end in the same call, which wraps the command for the clock and runs it in the test's
 * directory. The expected screen is put together from 80-byte rows in code page 437, the form the
 * screen probe prints; shownRow turns such a row into what a terminal shows.
 */
#include "collector_test_support.h"

#include "cp437.h"
#include "fake_clock.h"
#include "scratch.h"

namespace collector_tests {

testing_support::ChildResult runAt(const std::string& clock, std::vector<std::string> command,
                                   const std::filesystem::path& directory) {
  return testing_support::runIn(directory, testing_support::atClock(clock, std::move(command)));
}

testing_support::ChildResult runCollectorAt(const std::string& clock,
                                            const std::filesystem::path& directory) {
  return runAt(clock, {HEBDOMAX_PATH}, directory);
}

std::string dayRecords(std::string_view day, int count, std::string_view terminator) {
  std::string records;
  records.reserve(static_cast<std::size_t>(count) * 64);
  for (int number = 1; number <= count; ++number) {
    // The number makes each record of a file different, so a lost, repeated or swapped record
    // shows in a comparison.
    records += testing_support::logRecord(std::string(day) + " record " + std::to_string(number),
                                          terminator);
  }
  return records;
}

namespace {

std::string boxRow(std::uint8_t left, std::uint8_t fill, std::uint8_t right) {
  return static_cast<char>(left) + std::string(78, static_cast<char>(fill)) +
         static_cast<char>(right);
}

// A row of the title box holding text from column on.
std::string titleRow(int column, std::string_view text) {
  std::string row = boxRow(cp437::kDoubleVertical, ' ', cp437::kDoubleVertical);
  // Columns count from 1, so column 6 is index 5. As many blanks are replaced as text has bytes,
  // which keeps the row at 80 as long as the text ends before the right border.
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

std::string textRow(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

}  // namespace

std::vector<std::string> finishedScreen(const std::vector<std::string>& window) {
  std::vector<std::string> rows;
  rows.push_back(boxRow(cp437::kDoubleTopLeft, cp437::kDoubleHorizontal, cp437::kDoubleTopRight));
  rows.push_back(titleRow(6, kTitle));
  rows.push_back(titleRow(7, kMakerNotice));
  rows.push_back(
      boxRow(cp437::kDoubleBottomLeft, cp437::kDoubleHorizontal, cp437::kDoubleBottomRight));
  rows.push_back(textRow(""));
  rows.push_back(textRow("Processing Data For Each Date Selected"));
  rows.push_back(textRow(""));
  // The window is newest first but the run goes oldest first: for 12-13-88, row 8 names 12-06-88
  // and row 14 names 12-12-88.
  for (int k = 7; k >= 1; --k) rows.push_back(textRow("Processing This Date : " + window[k - 1]));
  rows.push_back(textRow(""));
  rows.push_back(textRow(""));
  rows.push_back(textRow("The Data From " + window[0] + " thru " + window[6] + " has been "));
  rows.push_back(textRow("collected into the file HEBDOMAX.DAT."));
  rows.push_back(textRow(""));
  rows.push_back(textRow("*** All Done ***"));
  while (rows.size() < 25) rows.push_back(textRow(""));
  return rows;
}

std::string shownRow(std::string_view cp437Row) {
  std::size_t end = cp437Row.find_last_not_of(' ');
  std::string shown;
  if (end == std::string_view::npos) return shown;
  // The box characters lie above 127, where a plain char may be negative, hence the cast. One byte
  // can become several in UTF-8, so the result may be longer than 80 bytes.
  for (char c : cp437Row.substr(0, end + 1)) shown += cp437::utf8(static_cast<std::uint8_t>(c));
  return shown;
}

}  // namespace collector_tests
