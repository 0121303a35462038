// The console as a second emulator shows it: the console driver on a
// pseudo-terminal that the test holds, for several terminal types and sizes,
// every byte that it writes fed into libvterm and compared, cell by cell and
// with the cursor, with the console model at the pause and after the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "console.h"
#include "console_script.h"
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

std::vector<std::string> driverArguments(const std::vector<std::string>& steps) {
  std::vector<std::string> command = {CONSOLE_DRIVER_PATH, "TESTPROG"};
  command.insert(command.end(), steps.begin(), steps.end());
  return command;
}

// A terminal type, and whether its entry can hide the cursor (vt100's cannot).
struct TermType {
  std::string name;
  bool hidesCursor = true;
};
void PrintTo(const TermType& type, std::ostream* out) {
  *out << type.name;
}

class ConsoleInEmulator : public testing::TestWithParam<std::tuple<TermType, PaneSize, Script>> {};

TEST_P(ConsoleInEmulator, ShowsWhatTheModelHolds) {
  const auto& [term, size, script] = GetParam();
  ScratchDirectory scratch;
  PtyRun run(driverArguments(script.steps), size.columns, size.rows,
             {{"TERM", term.name}, {"LC_ALL", "C.UTF-8"}}, scratch.path());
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
  EXPECT_EQ(screen.cursorColumn(), std::min(model.cursorColumn(), Console::kColumns));
  EXPECT_EQ(run.output().find('\0'), std::string::npos) << "padding went out as NUL bytes";
}

std::string caseName(const testing::TestParamInfo<std::tuple<TermType, PaneSize, Script>>& info) {
  const auto& [term, size, script] = info.param;
  return script.name + "_" + termName(term.name) + "_" + sizeName(size);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ConsoleInEmulator,
    testing::Combine(testing::Values(TermType{"xterm-256color"}, TermType{"screen"},
                                     TermType{"vt100", false}, TermType{"linux"}),
                     testing::Values(PaneSize{80, 25}, PaneSize{80, 24}),
                     testing::ValuesIn(screenScripts())),
    caseName);

}  // namespace
}  // namespace console_testing
