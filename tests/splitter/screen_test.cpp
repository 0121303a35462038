// DIURNIX in a real terminal (a tmux pane of 80 x 25, UTF-8): the closing
// screen, the help screen, and the echo held at the return prompt after a
// failure.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "caller_log_generator.h"
#include "report_line.h"
#include "scratch.h"
#include "splitter_test_support.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace {

using testing_support::logRecords;
using testing_support::ScratchDirectory;
using testing_support::shellQuote;
using testing_support::TmuxScreen;

std::string repeated(std::string_view glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

const std::string kBoxTop = "╔" + repeated("═", 78) + "╗";
const std::string kBoxBottom = "╚" + repeated("═", 78) + "╝";

// A row of the box holding a text from the given column on.
std::string boxRow(std::string_view text, int column) {
  std::string row(static_cast<std::size_t>(column - 2), ' ');
  row += text;
  row.resize(78, ' ');
  return "║" + row + "║";
}

const std::string kTitleRow = boxRow(splitter_tests::kTitle, 8);
const std::string kNoticeRow = boxRow(splitter_tests::kMakerNotice, 9);

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Waits until the run has ended and the terminal has taken in all it wrote:
// the run hides the cursor first, then writes the text, and shows the cursor
// again as its last act.
bool waitForFinishedRun(const TmuxScreen& screen, const std::string& text) {
  return screen.waitForEnd() && screen.waitForText(text) &&
         testing_support::waitUntil([&] { return screen.cursorVisible(); });
}

TEST(Screen, ClosingScreenIsAllThatStaysAfterTheEcho) {
  ScratchDirectory scratch;
  caller_log::LogOptions options;
  options.entries = 30;
  options.records = 300;
  testing_support::writeFile(scratch / "CALLER", caller_log::makeCallerLog(options));

  TmuxScreen screen(80, 25, shellQuote(DIURNIX_PATH), scratch.path());
  ASSERT_TRUE(waitForFinishedRun(screen, std::string(splitter_tests::kThanks)));

  EXPECT_EQ(screen.exitStatus(), 0);
  std::vector<std::string> expected(25);
  expected[0] = kBoxTop;
  expected[1] = kTitleRow;
  expected[2] = kNoticeRow;
  expected[3] = kBoxBottom;
  expected[4] = splitter_tests::kThanks;
  EXPECT_EQ(screen.rows(), expected);
  EXPECT_EQ(screen.cursorRow(), 8);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Screen, HelpScreenFillsRowsSixTo22) {
  ScratchDirectory scratch;

  TmuxScreen screen(80, 25, shellQuote(DIURNIX_PATH) + " '?'", scratch.path());
  ASSERT_TRUE(waitForFinishedRun(screen, std::string(splitter_tests::kFirstHelpLine)));

  EXPECT_EQ(screen.exitStatus(), 0);
  const std::vector<std::string> rows = screen.rows();
  EXPECT_EQ(rows[0], kBoxTop);
  EXPECT_EQ(rows[1], kTitleRow);
  EXPECT_EQ(rows[2], kNoticeRow);
  EXPECT_EQ(rows[3], kBoxBottom);
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], splitter_tests::kFirstHelpLine);
  EXPECT_EQ(rows[6],
            "will divide the CALLER log file into several different files based on the DATE");
  EXPECT_EQ(rows[7],
            "of each call. For Example: If the date of the caller was 12/13/88 then the log");
  EXPECT_EQ(rows[8], "entries for that caller will be placed in the file '12-13-88'.");
  for (int row : {10, 15, 19, 22, 23, 24, 25}) {
    EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], "") << "row " << row;
  }
  for (int row : {11, 12, 13, 14, 20, 21}) {
    const std::string& text = rows[static_cast<std::size_t>(row - 1)];
    EXPECT_TRUE(!text.empty() && text[0] != ' ') << "row " << row << ": " << text;
  }
  for (int row : {16, 17, 18}) {
    const std::string& text = rows[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(text.find_first_not_of(' '), 17u) << "row " << row << ": " << text;
  }
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the help screen made a file";
}

// A few hundred echoed records, then two separators in a row: at the return
// prompt the window shows the last records echoed, and the report, written
// past the console's window, has scrolled the whole screen twice with the
// prompt: the title box's top two rows are gone.
TEST(Screen, FailureHoldsTheEchoAtTheReturnPrompt) {
  ScratchDirectory scratch;
  std::vector<std::string> texts;
  for (int entry = 1; entry <= 30; ++entry) {
    texts.push_back("***** Node " + std::to_string(entry % 4 + 1) + " entry " +
                    std::to_string(entry));
    texts.push_back("12-13-88 (10:" + std::to_string(10 + entry) + ") entry " +
                    std::to_string(entry));
    for (int line = 1; line <= 8; ++line) {
      texts.push_back("entry " + std::to_string(entry) + " record " + std::to_string(line));
    }
  }
  const std::vector<std::string> echoed = texts;
  texts.insert(texts.end(), {"***** failing", "***** taken as the date record", "never shown"});
  testing_support::writeFile(scratch / "CALLER", logRecords(texts));

  TmuxScreen screen(80, 25, shellQuote(DIURNIX_PATH), scratch.path());
  ASSERT_TRUE(screen.waitForText(std::string(splitter_tests::kReturnPrompt)));

  const std::vector<std::string> rows = screen.rows();
  EXPECT_EQ(rows[0], kNoticeRow);
  EXPECT_EQ(rows[1], kBoxBottom);
  for (std::size_t i = 0; i < 19; ++i) {
    EXPECT_EQ(rows[2 + i], trimmed(echoed[echoed.size() - 19 + i])) << "row " << 3 + i;
  }
  EXPECT_EQ(rows[21], "");
  EXPECT_TRUE(testing_support::endsWithReport("\r\n" + rows[22] + "\r\n", "Bad file name",
                                              testing_support::kSplitterModule))
      << rows[22];
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], splitter_tests::kReturnPrompt);

  ASSERT_TRUE(screen.pressUntilEnd());
  EXPECT_EQ(screen.exitStatus(), 64);
}

}  // namespace
