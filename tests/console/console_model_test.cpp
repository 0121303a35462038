// The console model against its rules: scripts of operations on a fresh
// 25 x 80 model, and the rows and cursor they must leave.
#include <gtest/gtest.h>

#include "console.h"
#include "console_script.h"
#include "model_expectations.h"

namespace {

using console_script::numberedLine;
using console_testing::Mark;
using console_testing::modelRows;
using console_testing::screenWith;
using console_testing::titleBox;
using console_testing::withTitleBox;

// Runs short scripts against the console model and compares the text, the cursor and, at the end,
// some further state. Each ModelCase carries a script, the marks that must remain and the final
// cursor; one parameterised test body runs them all, so a new rule usually needs only a new case
// in one of the suites. The plain tests after the suites check what a case has no field for:
// window bounds, colour, cursor visibility and whether the screen was used. Cases share only
// constants and helpers, so they may run in any order. Within a script order matters, because a
// step starts from the cursor and window that earlier steps left.
const std::string kFullRow(80, 'X');

// The cases fill this aggregate by position, so reordering the fields would silently swap values
// such as the two cursor numbers, which have the same type.
struct ModelCase {
  std::string name;
  std::vector<std::string> steps;
  // Rows are compared with trailing blanks removed, so a mark need not spell out blanks at the end
  // of a row; only the cursor fields can show that such blanks were written.
  std::vector<Mark> marks;  // every other cell is blank
  int cursorRow;
  // Counts from 1 and may be 81: the row has just been filled and the cursor waits past column 80.
  // Text of 10 characters from column 71 ends there, still on the same row.
  int cursorColumn;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModelCase. Without it a failing case would be reported as a dump of raw bytes.
void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.name;
}

class ConsoleModel : public testing::TestWithParam<ModelCase> {};

// The rows are compared over the whole screen, so text left behind in a row without a mark fails
// the case too. The checks are EXPECT rather than ASSERT, so a wrong row does not hide a wrong
// cursor.
TEST_P(ConsoleModel, LeavesTheExpectedRowsAndCursor) {
  const ModelCase& c = GetParam();
  const Console model = console_script::modelAfter(c.steps);
  EXPECT_EQ(modelRows(model), screenWith(c.marks));
  EXPECT_EQ(model.cursorRow(), c.cursorRow);
  EXPECT_EQ(model.cursorColumn(), c.cursorColumn);
}

// GoogleTest builds the test's name from this, so case names must be unique within their suite and
// hold only letters, digits and underscores.
std::string name(const testing::TestParamInfo<ModelCase>& info) {
  return info.param.name;
}

// Rows 5 to 24 after numbered lines first to last were echoed in the window 5-24.
std::vector<Mark> echoed(int first, int last, int row = 5) {
  std::vector<Mark> marks;
  // Nothing here limits the rows to the window: the caller passes only the lines that remain after
  // scrolling.
  for (int n = first; n <= last; ++n) marks.push_back({row++, 1, numberedLine(n)});
  return marks;
}

// Text moves to the next row as a whole when it would pass column 80: 10 characters from column 75
// would end in column 84, so they start on row 4. Only text longer than a row is split. On row 25
// the next row is the bottom of the window, row 24, reached by scrolling, which is why "top" is
// gone from row 1 in the last case.
INSTANTIATE_TEST_SUITE_P(
    FitRule, ConsoleModel,
    testing::Values(ModelCase{"TextThatDoesNotFitStartsOnTheNextRow",
                              {"locate 3 75", "print 0123456789"},
                              {{4, 1, "0123456789"}},
                              4,
                              11},
                    ModelCase{"TextThatJustFitsEndsPastColumn80",
                              {"locate 3 71", "print 0123456789"},
                              {{3, 71, "0123456789"}},
                              3,
                              81},
                    ModelCase{"FullRowThenEmptyLineLeavesNoEmptyRow",
                              {"locate 2 1", "print " + kFullRow, "line", "line next"},
                              {{2, 1, kFullRow}, {3, 1, "next"}},
                              4,
                              1},
                    ModelCase{"EmptyTextPastColumn80StaysOnTheRow",
                              {"print " + kFullRow, "print"},
                              {{1, 1, kFullRow}},
                              1,
                              81},
                    ModelCase{"TextLongerThanARowWrapsCharacterByCharacter",
                              {"locate 2 5", "print " + kFullRow + "abcde"},
                              {{3, 1, kFullRow}, {4, 1, "abcde"}},
                              4,
                              6},
                    ModelCase{"FitRuleOnRow25ContinuesAtTheWindowBottom",
                              {"print top", "locate 25 75", "print 0123456789"},
                              {{24, 1, "0123456789"}},
                              24,
                              11}),
    name);

// The window starts as rows 1 to 24, while a reset makes it the whole screen, so a line end on row
// 25 scrolls differently before and after a reset. Clearing spares the rows above the window but
// not row 25: the "x" printed there is missing from the expected marks even with the window at 5
// to 24.
INSTANTIATE_TEST_SUITE_P(
    Window, ConsoleModel,
    testing::Values(ModelCase{"WindowScrollsUnderAFixedTitle",
                              {"clear", "hide", "title", "locate 25 1", "print row 25",
                               "locate 5 1", "window 5 24", "lines 1 25"},
                              [] {
                                auto marks = withTitleBox(echoed(7, 25));
                                marks.push_back({25, 1, "row 25"});
                                return marks;
                              }(),
                              24,
                              1},
                    ModelCase{"ClearScreenInsideTheWindowKeepsTheTitle",
                              {"title", "locate 25 1", "print x", "locate 5 1", "window 5 24",
                               "lines 1 3", "clear"},
                              titleBox(),
                              5,
                              1},
                    ModelCase{"ClearScreenWithTheDefaultWindowBlanksAll",
                              {"title", "locate 25 1", "print x", "clear"},
                              {},
                              1,
                              1},
                    ModelCase{"ClearScreenBlanksTheWindowsBottomRow",
                              {"locate 5 1", "window 5 24", "locate 24 1", "print last", "clear"},
                              {},
                              5,
                              1},
                    ModelCase{"SetScrollWindowMovesTheCursorOnly",
                              {"locate 10 10", "print keep", "window 5 24"},
                              {{10, 10, "keep"}},
                              5,
                              1},
                    ModelCase{"ResetScrollWindowMovesTheCursorHome",
                              {"locate 10 10", "print keep", "window 5 24", "locate 12 3", "reset"},
                              {{10, 10, "keep"}},
                              1,
                              1},
                    ModelCase{
                        "LineEndOnRow25ScrollsRows1To24",
                        {"print top", "locate 2 1", "print second", "locate 25 1", "line bottom"},
                        {{1, 1, "second"}, {25, 1, "bottom"}},
                        24,
                        1},
                    ModelCase{"AfterResetTheWholeScreenScrolls",
                              {"title", "reset", "locate 25 1", "line last"},
                              [] {
                                // The list counts from 0, so box[1] is the box's second row. One
                                // scroll of the full screen drops box[0], lifts the other three
                                // rows to 1 to 3 and takes "last" from row 25 to 24.
                                auto box = titleBox();
                                return std::vector<Mark>{{1, 1, box[1].text},
                                                         {2, 1, box[2].text},
                                                         {3, 1, box[3].text},
                                                         {24, 1, "last"}};
                              }(),
                              25,
                              1},
                    ModelCase{"TitleBoxThenPrintWritesFromRow5",
                              {"clear", "title", "print Hello"},
                              withTitleBox({{5, 1, "Hello"}}),
                              5,
                              6}),
    name);

// The doubled backslash leaves \xHH in the step for the script to decode. As a C++ escape, \x0dcd
// would swallow the letters after it, since c and d are hex digits too. A tab at column 80 stops
// at 81, so the next text starts a new row, while a tab already past column 80 first moves to the
// next row and lands on column 9.
INSTANTIATE_TEST_SUITE_P(
    ControlCodes, ConsoleModel,
    testing::Values(
        ModelCase{"CarriageReturnAndLineFeedBreakTheLine",
                  {"print ab\\x0dcd\\x0aef"},
                  {{1, 1, "ab"}, {2, 1, "cd"}, {3, 1, "ef"}},
                  3,
                  3},
        ModelCase{"TabAtColumn1WritesEightBlanks", {"print \\x09X"}, {{1, 9, "X"}}, 1, 10},
        ModelCase{"TabPastColumn80GoesOnTheNextRow",
                  {"print " + kFullRow + "\\x09Y"},
                  {{1, 1, kFullRow}, {2, 9, "Y"}},
                  2,
                  10},
        ModelCase{"TabAtColumn80StopsPastColumn80",
                  {"locate 1 80", "print \\x09", "print Z"},
                  {{2, 1, "Z"}},
                  2,
                  2},
        ModelCase{"BellWritesNothing", {"print a\\x07b"}, {{1, 1, "ab"}}, 1, 3},
        ModelCase{"OtherLowCodesShowAsGlyphs",
                  {"print \\x00\\x01\\x06\\x08\\x0e\\x1b\\x7f"},
                  {{1, 1, "\\x00\\x01\\x06\\x08\\x0e\\x1b\\x7f"}},
                  1,
                  8},
        ModelCase{"VerticalTabGoesToTheWindowTop",
                  {"locate 5 1", "window 5 24", "lines 1 3", "print \\x0bH"},
                  [] {
                    auto marks = echoed(1, 3);
                    marks.push_back({5, 1, "H"});
                    return marks;
                  }(),
                  5,
                  2},
        ModelCase{"FormFeedClearsTheWindow",
                  {"title", "locate 5 1", "window 5 24", "lines 1 3", "print ab\\x0ccd"},
                  withTitleBox({{5, 1, "cd"}}),
                  5,
                  3}),
    name);

// Codes 28 to 31 move the cursor right, left, up and down; a cursor past
// column 80 counts as column 80, and leaves that state even where it stays.
INSTANTIATE_TEST_SUITE_P(
    CursorMoves, ConsoleModel,
    testing::Values(
        ModelCase{"RightFromColumn80GoesToTheNextRow",
                  {"locate 3 80", "print \\x1c", "print A"},
                  {{4, 1, "A"}},
                  4,
                  2},
        ModelCase{"RightFromColumn80OnTheWindowTopGoesToTheNextRow",
                  {"locate 5 1", "window 5 24", "locate 5 80", "print \\x1c", "print A"},
                  {{6, 1, "A"}},
                  6,
                  2},
        ModelCase{"RightFromColumn80OnTheWindowBottomStays",
                  {"locate 24 80", "print \\x1c", "print B"},
                  {{24, 80, "B"}},
                  24,
                  81},
        ModelCase{"RightPastColumn80GoesToTheNextRow",
                  {"locate 3 1", "print " + kFullRow + "\\x1cC"},
                  {{3, 1, kFullRow}, {4, 1, "C"}},
                  4,
                  2},
        ModelCase{"RightPastColumn80OnTheWindowBottomStaysOnColumn80",
                  {"locate 24 1", "print " + kFullRow + "\\x1cD"},
                  {{24, 1, kFullRow.substr(0, 79) + "D"}},
                  24,
                  81},
        ModelCase{"DownPastColumn80OnTheWindowBottomStaysOnColumn80",
                  {"locate 24 1", "print " + kFullRow + "\\x1fE"},
                  {{24, 1, kFullRow.substr(0, 79) + "E"}},
                  24,
                  81},
        ModelCase{"LeftFromColumn1GoesToColumn80Above",
                  {"locate 3 1", "print \\x1d", "print E"},
                  {{2, 80, "E"}},
                  2,
                  81},
        ModelCase{"LeftOnTheWindowTopStays",
                  {"locate 5 1", "window 5 24", "print \\x1dF"},
                  {{5, 1, "F"}},
                  5,
                  2},
        ModelCase{"LeftPastColumn80GoesToColumn79",
                  {"locate 2 1", "print " + kFullRow + "\\x1dG"},
                  {{2, 1, kFullRow.substr(0, 78) + "GX"}},
                  2,
                  80},
        ModelCase{"UpMovesInsideTheWindowOnly",
                  {"locate 5 1", "window 5 24", "print \\x1eH", "locate 6 3", "print \\x1eI"},
                  {{5, 1, "H"}, {5, 3, "I"}},
                  5,
                  4},
        ModelCase{"UpPastColumn80KeepsColumn80",
                  {"locate 3 1", "print " + kFullRow + "\\x1eL"},
                  {{3, 1, kFullRow}, {2, 80, "L"}},
                  2,
                  81},
        // As an echoed record holds it: one row down, in the column it was.
        ModelCase{"DownInAnEchoedLineMovesOneRow",
                  {"locate 5 1", "window 5 24", "lines 1 3", "line ab\\x1fcd"},
                  [] {
                    auto marks = echoed(1, 3);
                    marks.push_back({8, 1, "ab"});
                    marks.push_back({9, 3, "cd"});
                    return marks;
                  }(),
                  10,
                  1},
        ModelCase{"DownStopsAtTheWindowBottomAndOnRow25",
                  {"locate 24 5", "print \\x1fJ", "locate 25 1", "print \\x1fK"},
                  {{24, 5, "J"}, {25, 1, "K"}},
                  25,
                  2}),
    name);

TEST(ConsoleTextMode, ColourChangeReinitialisesOnce) {
  Console model =
      console_script::modelAfter({"title", "locate 25 1", "print label row", "locate 5 1",
                                  "window 5 24", "lines 1 2", "mode 0 0 0"});
  // A colour change blanks more than the window: the title in rows 1 to 4 and the label on row 25
  // go as well, and the window returns to rows 1 to 24.
  EXPECT_EQ(modelRows(model), screenWith({}));
  EXPECT_EQ(model.cursorRow(), 1);
  EXPECT_EQ(model.cursorColumn(), 1);
  EXPECT_EQ(model.windowTop(), 1);
  EXPECT_EQ(model.windowBottom(), 24);
  EXPECT_FALSE(model.colourOn());

  // The same colour state again changes nothing.
  console_script::perform(model, "print kept");
  // "kept" ends in column 4, so a cursor still in column 5 shows that this repeated call did not
  // reinitialise anything.
  console_script::perform(model, "mode 0 0 0");
  EXPECT_EQ(modelRows(model), screenWith({{1, 1, "kept"}}));
  EXPECT_EQ(model.cursorColumn(), 5);

  // Any non-zero switch is colour on, and changes the state back.
  console_script::perform(model, "mode 0 7 0");
  EXPECT_EQ(modelRows(model), screenWith({}));
  EXPECT_TRUE(model.colourOn());
}

// Restoring a used console shows the cursor, as the next two tests expect; here it must stay
// hidden and the screen must not count as used.
TEST(ConsoleRestore, DoesNothingOnAConsoleNeverUsed) {
  Console model;
  model.restoreConsole();
  EXPECT_FALSE(model.screenUsed());
  EXPECT_FALSE(model.cursorVisible());
}

// With the colour state unchanged, ending must not blank the screen or move the cursor.
TEST(ConsoleRestore, KeepsTheScreenAndShowsTheCursorWhereItWas) {
  const Console model = console_script::modelAfter({"title", "locate 8 1", "end"});
  EXPECT_EQ(modelRows(model), screenWith(titleBox()));
  EXPECT_EQ(model.cursorRow(), 8);
  EXPECT_EQ(model.cursorColumn(), 1);
  EXPECT_TRUE(model.cursorVisible());
}

// The mode step comes first so that the title and "x" are drawn after its own blanking. The empty
// screen can then only come from the end step, which also turns colour back on.
TEST(ConsoleRestore, BlanksTheScreenAfterAColourChange) {
  const Console model = console_script::modelAfter(
      {"mode 0 0 0", "hide", "clear", "title", "locate 8 1", "print x", "end"});
  EXPECT_EQ(modelRows(model), screenWith({}));
  EXPECT_EQ(model.cursorRow(), 1);
  EXPECT_EQ(model.cursorColumn(), 1);
  EXPECT_TRUE(model.colourOn());
  EXPECT_TRUE(model.cursorVisible());
}

}  // namespace
