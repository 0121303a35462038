/*
 * Keeps a text screen in memory and reports its changes to an attached terminal. Text enters
 * through print or printLine and is split into printable runs for writeRun and codes below 32 for
 * control; lineEnd then moves down or scrolls the window. Cells change before the terminal is
 * told, so one that draws through rowCodes sees the new state. The flags set in attach decide
 * whether cells are stored and whether the window may move.
 */
#include "console.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "cp437.h"
#include "failure.h"
#include "printable_run.h"
#include "run_end.h"
#include "terminal.h"

using namespace control_code;

Console::Console(Terminal* terminal, bool colourAtStart)
    : colourOn_(colourAtStart), startColourOn_(colourAtStart) {
  for (Row& row : rows_) {
    row.codes.fill(' ');
    row.attributes.fill(kLightGreyOnBlack);
  }
  // Screen row 1 starts as rows_[0], row 2 as rows_[1] and so on. Scrolling only rearranges these
  // numbers, so each stored row stays in use exactly once.
  std::iota(rowOrder_.begin(), rowOrder_.end(), std::uint8_t{0});
  attach(terminal);
}

void Console::attach(Terminal* terminal) {
  terminal_ = terminal;
  wholeWindowOnly_ = terminal != nullptr && terminal->keepsWholeWindow();
  cellsKept_ = terminal == nullptr || terminal->drawsFromModel();
  // The callback holds this console's address, so the console must stay in place for as long as
  // the terminal may call it.
  if (terminal_) terminal_->showModel([this](int row) { return rowCodes(row); });
}

Console& console() {
  static Console theConsole;
  return theConsole;
}

void Console::markScreenUsed() {
  if (screenUsed_) return;
  screenUsed_ = true;
  if (terminal_) terminal_->started();
}

void Console::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
  if (terminal_) terminal_->cursorPlaced();
}

void Console::blankRows(int first, int last) {
  if (cellsKept_) {
    for (int row = first; row <= last; ++row) {
      rowAt(row).codes.fill(' ');
      rowAt(row).attributes.fill(blankAttribute_);
    }
  }
  if (terminal_) terminal_->rowsBlanked(first, last);
}

void Console::scrollWindow() {
  // The window's top row, blanked, comes in at its bottom; the echo of a long
  // log does this for every line.
  if (cellsKept_) {
    const std::uint8_t top = rowOrder_[windowTop_ - 1];
    // For a window of rows 5 to 24, the 19 entries at indexes 5 to 23 move down to 4 to 22, and
    // the old top goes to index 23. The ranges overlap, hence memmove.
    std::memmove(&rowOrder_[windowTop_ - 1], &rowOrder_[windowTop_],
                 static_cast<std::size_t>(windowBottom_ - windowTop_));
    rowOrder_[windowBottom_ - 1] = top;
    Row& blank = rows_[top];
    std::memset(blank.codes.data(), ' ', kColumns);
    std::memset(blank.attributes.data(), blankAttribute_, kColumns);
  }
  if (terminal_) terminal_->windowScrolled(windowTop_, windowBottom_);
}

bool Console::moveToNextRow() {
  cursorColumn_ = 1;
  // A cursor on row 25 below the window is taken to the window's bottom, so a line end there
  // scrolls the window instead of running off the screen.
  if (cursorRow_ == kLabelRow && windowBottom_ < kLabelRow) cursorRow_ = windowBottom_;
  if (cursorRow_ == windowBottom_) return true;
  ++cursorRow_;
  return false;
}

void Console::lineEnd() {
  if (moveToNextRow()) scrollWindow();
  if (terminal_) terminal_->lineEnded();
}

void Console::writeCharacter(std::uint8_t code) {
  // The wrap waits for the next character, so filling column 80 of the bottom row does not scroll
  // by itself.
  if (cursorColumn_ > kColumns) lineEnd();
  if (cellsKept_) {
    rowAt(cursorRow_).codes[cursorColumn_ - 1] = code;
    rowAt(cursorRow_).attributes[cursorColumn_ - 1] = attribute_;
  }
  if (terminal_) terminal_->cellWritten(cursorRow_, cursorColumn_, code);
  ++cursorColumn_;
}

void Console::control(std::uint8_t code) {
  const bool inWindow = cursorRow_ >= windowTop_ && cursorRow_ <= windowBottom_;
  // A cursor move leaves the state past column 80 first, even where the
  // cursor then stays: the next character goes to column 80, not a new line.
  if (code >= kCursorRight && cursorColumn_ > kColumns) cursorColumn_ = kColumns;
  const int column = cursorColumn_;
  switch (code) {
    case kBell:
      if (terminal_) terminal_->bell();
      break;
    case kTab:
      // At least one blank is written even on a stop: column 1 goes to 9, column 9 to 17, and
      // column 76 to 81, the full-row state.
      do {
        writeCharacter(' ');
      } while ((cursorColumn_ - 1) % kTabWidth != 0);
      break;
    case kLineFeed:
    case kCarriageReturn:
      lineEnd();
      break;
    case kWindowHome:
      moveCursor(windowTop_, 1);
      break;
    case kFormFeed:
      clearScreen();
      break;
    case kCursorRight:
      if (column < kColumns) {
        moveCursor(cursorRow_, column + 1);
      } else if (inWindow && cursorRow_ < windowBottom_) {
        moveCursor(cursorRow_ + 1, 1);
      }
      break;
    case kCursorLeft:
      if (column > 1) {
        moveCursor(cursorRow_, column - 1);
      } else if (inWindow && cursorRow_ > windowTop_) {
        moveCursor(cursorRow_ - 1, kColumns);
      }
      break;
    case kCursorUp:
      if (inWindow && cursorRow_ > windowTop_) moveCursor(cursorRow_ - 1, column);
      break;
    case kCursorDown:
      if (inWindow && cursorRow_ < windowBottom_) moveCursor(cursorRow_ + 1, column);
      break;
    default:
      writeCharacter(code);  // shown as its glyph
      break;
  }
}

void Console::print(std::string_view text) {
  markScreenUsed();
  const int filled = cursorColumn_ - 1;
  // With the cursor at column 71, ten characters still fit but eleven start on the next row. The
  // length counts control codes too. From column 1 a long text is not moved but wraps as it is
  // written.
  if (filled > 0 && static_cast<int>(text.size()) > kColumns - filled) lineEnd();
  while (!text.empty()) {
    // The cast matters where char is signed: codes from 128 up would otherwise be negative and
    // pass for control codes.
    auto code = static_cast<std::uint8_t>(text.front());
    if (code < 32) {
      control(code);
      text.remove_prefix(1);
      continue;
    }
    if (cursorColumn_ > kColumns) lineEnd();
    // The printable characters that go on this row, in one piece.
    const auto room = static_cast<std::size_t>(kColumns - cursorColumn_ + 1);
    // The run must hold at least one character for the loop to advance, so printableRun has to
    // accept the codes that the test above lets through.
    const std::size_t run = printableRun(text.substr(0, std::min(room, text.size())));
    writeRun(text.substr(0, run));
    text.remove_prefix(run);
  }
}

void Console::writeRun(std::string_view codes) {
  if (cellsKept_) {
    Row& row = rowAt(cursorRow_);
    std::memcpy(&row.codes[cursorColumn_ - 1], codes.data(), codes.size());
    std::memset(&row.attributes[cursorColumn_ - 1], attribute_, codes.size());
  }
  if (terminal_) terminal_->cellsWritten(cursorRow_, cursorColumn_, codes);
  cursorColumn_ += static_cast<int>(codes.size());
}

void Console::printLine(std::string_view text) {
  markScreenUsed();
  // The echo's line, from column 1 and without a control code, in one piece:
  // what print would do with it.
  if (cursorColumn_ == 1 && text.size() <= kColumns && printableRun(text) == text.size()) {
    // wholeWindowOnly_ is true only with a terminal attached, so terminal_ needs no test here.
    if (wholeWindowOnly_ && !cellsKept_) {
      // A plain stream: the line and its end in one notice; no cells to
      // write, and a scroll it takes no notice of.
      terminal_->lineWritten(cursorRow_, text);
      moveToNextRow();
      return;
    }
    if (!text.empty()) writeRun(text);
  } else {
    print(text);
  }
  lineEnd();
}

void Console::clearScreen() {
  markScreenUsed();
  // The window and the label row in one piece where they meet, so that the
  // terminal can clear them at once.
  const bool labelRowToo = !keyLabelsShown_ && windowBottom_ < kLabelRow;
  // A window of rows 5 to 24 is blanked as 5 to 25 in one call; one of rows 5 to 20 takes two
  // calls. A window that reaches row 25 already covers the label row.
  if (labelRowToo && windowBottom_ == kLabelRow - 1) {
    blankRows(windowTop_, kLabelRow);
  } else {
    blankRows(windowTop_, windowBottom_);
    if (labelRowToo) blankRows(kLabelRow, kLabelRow);
  }
  moveCursor(windowTop_, 1);
}

void Console::locate(int row, int column, Where where) {
  markScreenUsed();
  const bool rowAllowed = row >= 1 && ((row >= windowTop_ && row <= windowBottom_) ||
                                       (row == kLabelRow && !keyLabelsShown_));
  if (!rowAllowed || column < 1 || column > kColumns) {
    fatalError(failure::kIllegalFunctionCall, where);
  }
  moveCursor(row, column);
}

void Console::setScrollWindow(int top, int bottom, Where where) {
  markScreenUsed();
  if (top < 1 || top > bottom || bottom > kRows) fatalError(failure::kIllegalFunctionCall, where);
  // The range is checked even where the window cannot move, so a bad call fails alike on every
  // terminal. The cursor then stays where it is.
  if (wholeWindowOnly_) return;
  windowTop_ = top;
  windowBottom_ = bottom;
  moveCursor(top, 1);
}

void Console::resetScrollWindow() {
  markScreenUsed();
  if (wholeWindowOnly_) return;
  windowTop_ = 1;
  windowBottom_ = kRows;
  moveCursor(1, 1);
}

void Console::drawTitleBox(Where where) {
  struct BoxRow {
    std::uint8_t left, fill, right;
  };
  constexpr std::array<BoxRow, 4> kBox{{
      {cp437::kDoubleTopLeft, cp437::kDoubleHorizontal, cp437::kDoubleTopRight},
      {cp437::kDoubleVertical, ' ', cp437::kDoubleVertical},
      {cp437::kDoubleVertical, ' ', cp437::kDoubleVertical},
      {cp437::kDoubleBottomLeft, cp437::kDoubleHorizontal, cp437::kDoubleBottomRight},
  }};
  for (int row = 1; row <= 4; ++row) {
    const BoxRow& box = kBox[row - 1];
    // The rows must lie in the window, so the box has to be drawn before a scroll window that
    // leaves out rows 1 to 4 is set; otherwise locate ends the run.
    locate(row, 1, where);
    print(std::string(1, static_cast<char>(box.left)));
    // The fill is 78 wide, which with the two sides makes 80. The cursor ends at column 81 and the
    // next locate takes it away, so no line end occurs.
    print(std::string(kColumns - 2, static_cast<char>(box.fill)));
    print(std::string(1, static_cast<char>(box.right)));
  }
}

void Console::reinitialise() {
  blankRows(1, kRows);
  windowTop_ = 1;
  windowBottom_ = kRows - 1;
  moveCursor(1, 1);
}

void Console::selectTextMode(int mode, int colourSwitch, int /*page*/, Where where) {
  markScreenUsed();
  if (mode != 0) fatalError(failure::kIllegalFunctionCall, where);
  const bool requested = colourSwitch != 0;
  // An unchanged switch leaves the cells, window and cursor alone.
  if (colourOn_ == requested) return;
  colourOn_ = requested;
  reinitialise();
}

void Console::hideKeyLabels() {
  markScreenUsed();
  if (keyLabelsShown_) blankRows(kLabelRow, kLabelRow);
  keyLabelsShown_ = false;
}

void Console::flush() {
  if (terminal_) terminal_->flush();
}

void Console::restoreConsole() {
  // A run that never used the screen leaves the terminal untouched.
  if (!screenUsed_) return;
  // This comes before the terminal is told, since a colour change blanks the screen and puts the
  // cursor at (1, 1), the position then passed on.
  if (colourOn_ != startColourOn_) {
    colourOn_ = startColourOn_;
    reinitialise();
  }
  keyLabelsShown_ = false;
  cursorVisible_ = true;
  if (terminal_) terminal_->restored(cursorRow_, cursorColumn_);
}
