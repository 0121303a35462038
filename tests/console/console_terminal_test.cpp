// The console on a real terminal: scripts run by console_driver in tmux panes
// of 80 x 25, of 80 x 24 (row 25 clipped) and of 100 x 30 (the console in the
// top-left corner), with TERM=screen and with TERM=ansi (no scroll region:
// the window scrolls by deleting and inserting lines). Every pane is full of
// text when the driver starts. At a pause in the middle and after the end,
// the pane must show what the same script leaves on a console model, and
// nothing outside the console's corner.
#include <gtest/gtest.h>

#include <algorithm>

#include "console.h"
#include "console_script.h"
#include "scratch.h"
#include "screen_scripts.h"
#include "terminal_run.h"

namespace console_testing {
namespace {

using console_script::modelAfter;
using console_script::shownRows;
using testing_support::ScratchDirectory;
using testing_support::TmuxScreen;

class ConsoleOnTerminal : public testing::TestWithParam<std::tuple<TermType, PaneSize, Script>> {};

TEST_P(ConsoleOnTerminal, ShowsWhatTheModelHolds) {
  const auto& [term, size, script] = GetParam();
  ScratchDirectory scratch;
  TmuxScreen screen(
      size.columns, size.rows,
      kFillPaneCommand + "TERM=" + term.name + " " + driverCommand("TESTPROG", script.steps),
      scratch.path());

  ASSERT_TRUE(waitUntilReached(scratch.path(), "mid"));
  const auto midway =
      shownRows(modelAfter(stepsBefore(script.steps, "wait mid")), size.rows, size.columns);
  EXPECT_EQ(awaitRows(screen, midway), midway);
  EXPECT_EQ(screen.cursorVisible(), !term.hidesCursor);

  resume(scratch.path(), "mid");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  const Console model = modelAfter(script.steps);
  const auto atEnd = shownRows(model, size.rows, size.columns);
  EXPECT_EQ(awaitRows(screen, atEnd), atEnd);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), std::min(model.cursorRow(), size.rows));
  EXPECT_EQ(screen.cursorColumn(), std::min(model.cursorColumn(), Console::kColumns));
}

std::string caseName(const testing::TestParamInfo<std::tuple<TermType, PaneSize, Script>>& info) {
  const auto& [term, size, script] = info.param;
  return script.name + "_" + termName(term.name) + "_" + sizeName(size);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, ConsoleOnTerminal,
    testing::Combine(testing::Values(TermType{"screen"}, TermType{"ansi", false}),
                     testing::Values(PaneSize{80, 25}, PaneSize{80, 24}, PaneSize{100, 30}),
                     testing::ValuesIn(screenScripts())),
    caseName);

}  // namespace
}  // namespace console_testing
