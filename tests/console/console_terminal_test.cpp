// The console on a real terminal: scripts run by console_driver in tmux panes
// of 80 x 25, of 80 x 24 (row 25 clipped) and of 100 x 30 (the console in the
// top-left corner). At a pause in the middle and after the end, the pane must
// show what the same script leaves on a console model.
#include <gtest/gtest.h>

#include <algorithm>

#include "console.h"
#include "console_script.h"
#include "scratch.h"
#include "terminal_run.h"

namespace {

using console_script::modelAfter;
using console_script::shownRows;
using console_testing::awaitRows;
using testing_support::ScratchDirectory;
using testing_support::TmuxScreen;

struct PaneSize {
  int columns;
  int rows;
};

struct Script {
  std::string name;
  std::vector<std::string> steps;  // with one "wait mid"
};

// Short names for the test list, instead of the parameters' bytes.
void PrintTo(const PaneSize& size, std::ostream* out) {
  *out << size.columns << "x" << size.rows;
}
void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

std::string repeated(std::string_view pattern, std::size_t length) {
  std::string text;
  while (text.size() < length) text += pattern;
  return text.substr(0, length);
}

// Every code as a \xHH escape, first to last, leaving out the ones given.
std::string codes(int first, int last, std::initializer_list<int> except = {}) {
  std::string text;
  char escape[8];
  for (int code = first; code <= last; ++code) {
    if (std::find(except.begin(), except.end(), code) != except.end()) continue;
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    text += escape;
  }
  return text;
}

const std::vector<Script>& scripts() {
  static const std::vector<Script> all = {
      {"TitleBoxAndAScrolledWindow",
       {"clear",
        "hide",
        "title",
        "locate 2 3",
        "print Title line",
        "locate 3 3",
        "print Second title line",
        "locate 25 1",
        "print row 25 text",
        "locate 5 1",
        "window 5 24",
        "lines 1 45",
        "wait mid",
        "lines 46 48",
        "reset",
        "clear",
        "title",
        "locate 2 3",
        "print Closing",
        "locate 6 1",
        "line Closing line",
        "end"}},
      {"Row24StaysWhenRow25IsBlanked",
       {"clear", "hide", "locate 24 1", "print row 24 stays", "locate 25 1", "print row 25 text",
        "locate 5 1", "window 5 23", "lines 1 30", "clear", "lines 31 33", "wait mid", "end"}},
      {"WholeScreenScrollsAfterReset",
       {"clear", "title", "reset", "locate 25 1", "print row 25 text", "lines 1 40", "wait mid",
        "print last", "end"}},
      {"WritesAtColumn80AndOnRow25",
       {"clear", "locate 3 1", "print " + repeated("0123456789", 80), "line", "locate 10 1",
        "print " + repeated("abcdefghij", 80), "print next row", "locate 24 1",
        "print " + repeated("ABCDEFGHIJ", 80), "locate 25 1", "print " + repeated("9876543210", 80),
        "wait mid", "end"}},
      {"ControlCodesAndHighCodes",
       {"clear", "locate 2 1", "print " + codes(0, 31, {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}),
        "print \\x7F", "locate 4 1", "print " + codes(128, 191), "locate 6 1",
        "print " + codes(192, 255), "locate 8 1", "print tab\\x09|bell\\x07|cr\\x0Dlf\\x0A|",
        "locate 12 10", "print a\\x1Cb\\x1Dc\\x1Ed\\x1Fe\\x1D\\x1D\\x1D\\x1Ef", "locate 14 1",
        "print vt\\x0Bhome", "wait mid", "end"}},
      {"ColourOffEndsOnABlankScreen",
       {"mode 0 0 0", "hide", "clear", "title", "locate 2 3", "print Collector", "locate 6 1",
        "line progress", "print more", "wait mid", "end"}},
  };
  return all;
}

class ConsoleOnTerminal : public testing::TestWithParam<std::tuple<PaneSize, Script>> {};

TEST_P(ConsoleOnTerminal, ShowsWhatTheModelHolds) {
  const auto& [size, script] = GetParam();
  ScratchDirectory scratch;
  TmuxScreen screen(size.columns, size.rows,
                    console_testing::driverCommand("TESTPROG", script.steps), scratch.path());

  ASSERT_TRUE(console_testing::waitUntilReached(scratch.path(), "mid"));
  const auto midway = shownRows(modelAfter(console_testing::stepsBefore(script.steps, "wait mid")),
                                size.rows, size.columns);
  EXPECT_EQ(awaitRows(screen, midway), midway);
  EXPECT_FALSE(screen.cursorVisible());

  console_testing::resume(scratch.path(), "mid");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  const Console model = modelAfter(script.steps);
  const auto atEnd = shownRows(model, size.rows, size.columns);
  EXPECT_EQ(awaitRows(screen, atEnd), atEnd);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), std::min(model.cursorRow(), size.rows));
  EXPECT_EQ(screen.cursorColumn(), std::min(model.cursorColumn(), Console::kColumns));
}

std::string caseName(const testing::TestParamInfo<std::tuple<PaneSize, Script>>& info) {
  const auto& [size, script] = info.param;
  return script.name + "_" + std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

INSTANTIATE_TEST_SUITE_P(Panes, ConsoleOnTerminal,
                         testing::Combine(testing::Values(PaneSize{80, 25}, PaneSize{80, 24},
                                                          PaneSize{100, 30}),
                                          testing::ValuesIn(scripts())),
                         caseName);

}  // namespace
