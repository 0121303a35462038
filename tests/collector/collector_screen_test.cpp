// The screens of HEBDOMAX: the whole report as the console holds it just
// before the end, and in a real terminal the return prompt of a failure and
// the blank screen that a run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collector_test_support.h"
#include "fake_clock.h"
#include "program_texts.h"
#include "report_line.h"
#include "scratch.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using collector_tests::finishedScreen;
using collector_tests::kDecember13;
using collector_tests::kDecember13Window;
using collector_tests::shownRow;
using testing_support::ScratchDirectory;
using testing_support::TmuxScreen;

std::string collectorCommand() {
  return testing_support::atClockShell(kDecember13, {HEBDOMAX_PATH});
}

// After the run has ended the terminal may still be taking in its last
// output: waits (within reason) for the blank screen with the cursor at home.
void waitForBlankScreen(const TmuxScreen& screen) {
  // The rows and the cursor are tested in one condition, since the screen may already be blank
  // while the cursor is still on its way. The outcome is not returned, so callers repeat the
  // checks to get a failure message.
  testing_support::waitUntil([&] {
    return screen.rows() == std::vector<std::string>(25, "") && screen.cursorRow() == 1 &&
           screen.cursorColumn() == 1 && screen.cursorVisible();
  });
}

TEST(CollectorScreen, HoldsTheWholeReportJustBeforeTheEnd) {
  ScratchDirectory scratch;
  testing_support::writeFile(scratch / "12-08-88", testing_support::logRecord("a call"));

  auto run = collector_tests::runAt(kDecember13, {SCREEN_PROBE_PATH}, scratch.path());

  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  const std::vector<std::string> expected = finishedScreen(kDecember13Window);
  // Each of the 25 rows is 80 bytes and a line feed, and the cursor line "22 1" with its line feed
  // adds 5, which makes 2030. The size is asserted first because substr throws when it starts past
  // the end.
  ASSERT_EQ(run.output.size(), 25u * 81u + 5u) << run.output;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.output.substr((row - 1) * 81u, 81), expected[row - 1] + "\n") << "row " << row;
  }
  // "*** All Done ***" stands on row 20 and two line ends follow it, which leaves the cursor at
  // row 22, column 1.
  EXPECT_EQ(run.output.substr(25 * 81), "22 1\n") << "the cursor";
}

TEST(CollectorScreen, AFailureOnTheLastDateShowsTheReportAtTheReturnPrompt) {
  ScratchDirectory scratch;
  // 12-12-88 is entry 1 of the window and so the last date processed. All seven date lines are
  // therefore on the screen before the failure, and rows 1 to 14 equal those of a finished run.
  fs::create_directory(scratch / "12-12-88");
  TmuxScreen screen(80, 25, collectorCommand(), scratch.path());

  ASSERT_TRUE(screen.waitForText(std::string(testing_support::kReturnPrompt)));
  const std::vector<std::string> rows = screen.rows();
  const std::vector<std::string> finished = finishedScreen(kDecember13Window);
  for (int row = 1; row <= 14; ++row) {
    EXPECT_EQ(rows[row - 1], shownRow(finished[row - 1])) << "row " << row;
  }
  EXPECT_EQ(rows[14], "");
  // The report is matched with the line ends it has in a stream; a terminal row has none, so they
  // are put back around it.
  EXPECT_TRUE(testing_support::endsWithReport("\r\n" + rows[15] + "\r\n", "Path/File access error",
                                              testing_support::kCollectorModule))
      << rows[15];
  EXPECT_EQ(rows[16], "");
  EXPECT_EQ(rows[17], testing_support::kReturnPrompt);
  for (int row = 19; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
  // This must come before the key press below, which ends the run.
  EXPECT_FALSE(screen.ended()) << "the run did not wait for a key";

  ASSERT_TRUE(screen.pressUntilEnd());
  EXPECT_EQ(screen.exitStatus(), 75);
  waitForBlankScreen(screen);
  EXPECT_EQ(screen.rows(), std::vector<std::string>(25, "")) << "the report stayed";
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(CollectorScreen, ANormalEndLeavesABlankScreenWithTheCursorHome) {
  ScratchDirectory scratch;
  TmuxScreen screen(80, 25, collectorCommand(), scratch.path());

  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  waitForBlankScreen(screen);
  EXPECT_EQ(screen.rows(), std::vector<std::string>(25, ""));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_TRUE(screen.cursorVisible());
  // A blank screen and status 0 could also come from a run that did nothing; the week file shows
  // that it did its work.
  EXPECT_TRUE(fs::exists(scratch / "HEBDOMAX.DAT")) << "the run did not get to its files";
}

}  // namespace
