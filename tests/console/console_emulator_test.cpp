// The console as a second emulator shows it: the console driver on a
// pseudo-terminal that the test holds, for several terminal types and sizes,
// every byte that it writes fed into libvterm and compared, cell by cell and
// with the cursor, with the console model at the pause and after the end.
// Besides the installed types, entries made here take capabilities away, so
// that every way of scrolling the window and of writing the bottom-right cell
// is shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "console.h"
#include "console_script.h"
#include "custom_terminfo.h"
#include "emulator_screen.h"
#include "pty_run.h"
#include "scratch.h"
#include "screen_scripts.h"
#include "terminal_run.h"

namespace console_testing {
namespace {

using console_script::modelAfter;
using console_script::shownRows;
using testing_support::ScratchDirectory;

class ConsoleInEmulator : public testing::TestWithParam<std::tuple<TermType, PaneSize, Script>> {};

TEST_P(ConsoleInEmulator, ShowsWhatTheModelHolds) {
  const auto& [term, size, script] = GetParam();
  ScratchDirectory scratch;
  PtyRun::Environment environment = {{"TERM", term.name}, {"LC_ALL", "C.UTF-8"}};
  if (!term.source.empty()) {
    environment.push_back({"TERMINFO", compileTerminfo(scratch.path(), term.source).string()});
  }
  PtyRun run(driverArguments("TESTPROG", script.steps), size.columns, size.rows, environment,
             scratch.path());
  EmulatorScreen screen(size.columns, size.rows);

  ASSERT_TRUE(run.readUntilPaused("mid"));
  screen.feed(run.output());
  const auto midway =
      shownRows(modelAfter(stepsBefore(script.steps, "wait mid")), size.rows, size.columns);
  EXPECT_EQ(screen.rows(), midway);
  EXPECT_EQ(screen.cursorVisible(), !term.hidesCursor);

  const std::size_t fed = run.output().size();
  resume(scratch.path(), "mid");
  ASSERT_TRUE(run.readUntilEnd());
  EXPECT_EQ(run.exitStatus(), 0);
  screen.feed(std::string_view(run.output()).substr(fed));
  const Console model = modelAfter(script.steps);
  EXPECT_EQ(screen.rows(), shownRows(model, size.rows, size.columns));
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), std::min(model.cursorRow(), size.rows));
  EXPECT_EQ(screen.cursorColumn(),
            std::min({model.cursorColumn(), Console::kColumns, size.columns}));
  EXPECT_EQ(run.output().find('\0'), std::string::npos) << "padding went out as NUL bytes";
}

std::string caseName(const testing::TestParamInfo<std::tuple<TermType, PaneSize, Script>>& info) {
  const auto& [term, size, script] = info.param;
  return script.name + "_" + termName(term.name) + "_" + sizeName(size);
}

// Entries that take away a way of scrolling or of inserting a character.
const TermType kRedrawnAnsi{"callerlog-ansi-redrawn", false,
                            "callerlog-ansi-redrawn|ansi that neither deletes nor inserts lines,\n"
                            "\tdl@, dl1@, il@, il1@, use=ansi,\n"};
// Deleting a line alone scrolls a window that reaches the terminal's last row.
const TermType kDeleteOnlyAnsi{
    "callerlog-ansi-delete-only", false,
    "callerlog-ansi-delete-only|ansi that deletes but cannot insert lines,\n"
    "\til@, il1@, use=ansi,\n"};
const TermType kInsertModeAnsi{
    "callerlog-ansi-insert-mode", false,
    "callerlog-ansi-insert-mode|ansi that inserts a character in its insert mode,\n"
    "\tich@, rmir=\\E[4l, smir=\\E[4h, use=ansi,\n"};
const TermType kXtermWithoutRegion{"callerlog-xterm-no-region", true,
                                   "callerlog-xterm-no-region|xterm without a scroll region,\n"
                                   "\tcsr@, use=xterm-256color,\n"};

INSTANTIATE_TEST_SUITE_P(
    Terminals, ConsoleInEmulator,
    testing::Combine(testing::Values(TermType{"xterm-256color"}, TermType{"screen"},
                                     TermType{"vt100", false}, TermType{"linux"},
                                     TermType{"ansi", false}, kRedrawnAnsi, kDeleteOnlyAnsi,
                                     kInsertModeAnsi, kXtermWithoutRegion),
                     testing::Values(PaneSize{80, 25}, PaneSize{80, 24}),
                     testing::ValuesIn(screenScripts())),
    caseName);

// A terminal narrower than the console shows its left part: no row is drawn
// past the terminal's edge, where it would wrap onto the next.
INSTANTIATE_TEST_SUITE_P(
    Narrow, ConsoleInEmulator,
    testing::Combine(testing::Values(TermType{"xterm-256color"}, TermType{"ansi", false}),
                     testing::Values(PaneSize{60, 25}), testing::ValuesIn(screenScripts())),
    caseName);

// A terminal of five rows shows the title box and one row of the window:
// as the window scrolls, its rows written below the terminal's edge, that
// row is drawn anew from the model, whether the terminal scrolls by region
// or by lines.
INSTANTIATE_TEST_SUITE_P(
    Short, ConsoleInEmulator,
    testing::Combine(testing::Values(TermType{"xterm-256color"}, TermType{"ansi", false}),
                     testing::Values(PaneSize{80, 5}), testing::Values(screenScripts().front())),
    caseName);

// A terminal that reports no size (0 x 0, as a serial line may) is taken at
// the size its terminfo entry gives: vt100's 80 x 24.
TEST(ConsoleInEmulatorOfNoSize, ShowsTheModelAtTheEntrysSize) {
  ScratchDirectory scratch;
  const Script& script = screenScripts().front();
  PtyRun run(driverArguments("TESTPROG", script.steps), 0, 0,
             {{"TERM", "vt100"}, {"LC_ALL", "C.UTF-8"}}, scratch.path());
  EmulatorScreen screen(80, 24);
  ASSERT_TRUE(run.readUntilPaused("mid"));
  resume(scratch.path(), "mid");
  ASSERT_TRUE(run.readUntilEnd());
  EXPECT_EQ(run.exitStatus(), 0);
  screen.feed(run.output());
  EXPECT_EQ(screen.rows(), shownRows(modelAfter(script.steps), 24, 80));
}

}  // namespace
}  // namespace console_testing
