#include "screen_painter.h"

#include <algorithm>
#include <string>

#include "terminfo.h"

void ScreenPainter::moveTo(int row, int column) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorRow_ == row && column == 1) {
    emit("\r");
  } else {
    emit(terminfo::expand(offered_.cursorAddress.c_str(), row - 1, column - 1));
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenPainter::moveToClipped(int row, int column) {
  moveTo(std::min(row, size_.rows), std::min(column, shownColumns()));
}

void ScreenPainter::setRegion(int top, int bottom) {
  if (offered_.scrollRegion.empty() || (regionTop_ == top && regionBottom_ == bottom)) return;
  emit(terminfo::expand(offered_.scrollRegion.c_str(), top - 1, bottom - 1));
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorColumn_ = 0;  // setting the region moves the cursor
}

void ScreenPainter::wholeRegion() {
  regionTop_ = regionBottom_ = 0;
  setRegion(1, size_.rows);
}

void ScreenPainter::regionBecameWhole() {
  regionTop_ = 1;
  regionBottom_ = size_.rows;
}

void ScreenPainter::forgetCursorAndCells() {
  cursorRow_ = cursorColumn_ = 0;
  blanks_.forget();
}

void ScreenPainter::cellsWritten(int row, int column, std::string_view codes) {
  if (row > size_.rows || column > shownColumns()) return;
  codes = codes.substr(0, static_cast<std::size_t>(shownColumns() - column + 1));
  const KnownBlanks::Run run = blanks_.toSend(row, column, codes);
  const int blanksFrom = column + static_cast<int>(run.text);
  const std::string& clearToLineEnd = offered_.clearToLineEnd;
  if (!clearToLineEnd.empty() && run.blanks > clearToLineEnd.size() &&
      modelBlankFrom(row, blanksFrom)) {
    // The row's blank end in one capability instead of the blanks.
    sendRun(row, column, codes.substr(0, run.text));
    moveTo(row, blanksFrom);
    emit(clearToLineEnd);
    blanks_.clearedFrom(row, blanksFrom);
  } else {
    sendRun(row, column, codes.substr(0, run.text + run.blanks));
  }
  out_.flushWhenFull();
}

// Whether the model's row is blank from the column to the terminal's edge.
bool ScreenPainter::modelBlankFrom(int row, int column) const {
  if (column > shownColumns()) return true;
  if (!modelRows_) return false;
  const std::string_view rest = modelRows_(row).substr(
      static_cast<std::size_t>(column - 1), static_cast<std::size_t>(shownColumns() - column + 1));
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

// Codes that fit the terminal's row, sent as they are.
void ScreenPainter::sendRun(int row, int column, std::string_view codes) {
  if (codes.empty()) return;
  const int last = column + static_cast<int>(codes.size()) - 1;
  if (offered_.lastCellScrolls && row == size_.rows && last == size_.columns) {
    sendRun(row, column, codes.substr(0, codes.size() - 1));
    sendBottomRightCell(row, static_cast<std::uint8_t>(codes.back()));
    return;
  }
  moveTo(row, column);
  glyphs_.put(out_, codes);
  glyphs_.leaveAlternateCharacters(out_);
  blanks_.written(row, column, codes);
  cursorColumn_ += static_cast<int>(codes.size());
  if (cursorColumn_ > size_.columns)
    cursorRow_ = cursorColumn_ = 0;  // wrap state differs by terminal
}

// Without the pending-wrap state, writing the bottom-right cell would scroll
// the screen: the cell is written one column to the left and pushed into
// place by inserting the cell before it. A terminal that cannot insert keeps
// the cell blank.
void ScreenPainter::sendBottomRightCell(int row, std::uint8_t code) {
  const bool canInsert = !offered_.insertCharacter.empty() ||
                         (!offered_.enterInsertMode.empty() && !offered_.exitInsertMode.empty());
  if (!canInsert || !modelRows_ || size_.columns < 2) return;
  const int last = size_.columns;
  const char cells[2] = {modelRows_(row)[static_cast<std::size_t>(last - 2)],
                         static_cast<char>(code)};
  moveTo(row, last - 1);
  glyphs_.put(out_, code);
  cursorColumn_ = last;
  moveTo(row, last - 1);
  if (!offered_.insertCharacter.empty()) {
    emit(offered_.insertCharacter);
    glyphs_.put(out_, static_cast<std::uint8_t>(cells[0]));
  } else {
    emit(offered_.enterInsertMode);
    glyphs_.put(out_, static_cast<std::uint8_t>(cells[0]));
    emit(offered_.exitInsertMode);
  }
  glyphs_.leaveAlternateCharacters(out_);
  cursorColumn_ = last;
  blanks_.written(row, last - 1, std::string_view(cells, 2));
}

// The row as the model holds it, drawn over whatever the terminal shows there.
void ScreenPainter::drawRow(int row) {
  if (modelRows_ && row <= size_.rows) cellsWritten(row, 1, modelRows_(row));
}

void ScreenPainter::clearRow(int row) {
  if (blanks_.rowBlank(row)) return;
  if (offered_.clearToLineEnd.empty()) {
    cellsWritten(row, 1, std::string(kScreenColumns, ' '));
    return;
  }
  moveTo(row, 1);
  emit(offered_.clearToLineEnd);
  blanks_.clearedFrom(row, 1);
}

void ScreenPainter::rowsBlanked(int first, int last) {
  if (first > size_.rows) return;
  const int shownLast = std::min(last, size_.rows);
  bool known = true;
  for (int row = first; row <= shownLast; ++row) known = known && blanks_.rowBlank(row);
  if (known) return;
  // Down to the console's last row, the rest of a bigger terminal is cleared
  // with it, so that nothing from before stays outside the console's corner.
  const bool toTheEnd = last >= kScreenRows || last >= size_.rows;
  if (toTheEnd && first == 1 && !offered_.clearScreen.empty()) {
    emit(offered_.clearScreen);
    cursorRow_ = cursorColumn_ = 1;
    blanks_.rowsCleared(1, kScreenRows);
  } else if (toTheEnd && !offered_.clearToScreenEnd.empty()) {
    moveTo(first, 1);
    emit(offered_.clearToScreenEnd);
    blanks_.rowsCleared(first, kScreenRows);
  } else {
    for (int row = first; row <= shownLast; ++row) clearRow(row);
  }
}

// Rows top to bottom of the terminal scroll up by one; false when the
// terminal has no way to do that.
bool ScreenPainter::scrollRows(int top, int bottom) {
  if (!offered_.scrollRegion.empty()) {
    setRegion(top, bottom);
    moveTo(bottom, 1);
    emit(offered_.scrollForward);
  } else if (top == 1 && bottom == size_.rows) {
    moveTo(bottom, 1);
    emit(offered_.scrollForward);
  } else if (!offered_.deleteLine.empty() &&
             (bottom == size_.rows || !offered_.insertLine.empty())) {
    // Deleting the top row pulls up every row below it; a row inserted under
    // the window puts the rows below the window back in place.
    moveTo(top, 1);
    emit(offered_.deleteLine);
    if (bottom < size_.rows) {
      moveTo(bottom, 1);
      emit(offered_.insertLine);
    }
  } else {
    return false;
  }
  blanks_.scrolledUp(top, bottom);
  return true;
}

void ScreenPainter::windowScrolled(int top, int bottom) {
  if (top > size_.rows) return;
  const int shownBottom = std::min(bottom, size_.rows);
  if (top < shownBottom && !scrollRows(top, shownBottom)) {
    for (int row = top; row <= shownBottom; ++row) drawRow(row);
    return;
  }
  // A row scrolled up from below the terminal's edge (or a window of one shown
  // row) is drawn from the model.
  if (bottom > shownBottom || top == shownBottom) drawRow(shownBottom);
}

// What the terminal showed, its cursor and its scroll region are not known
// any more.
void ScreenPainter::redraw() {
  regionTop_ = regionBottom_ = 0;
  forgetCursorAndCells();
  rowsBlanked(1, kScreenRows);
  for (int row = 1; row <= std::min(kScreenRows, size_.rows); ++row) drawRow(row);
}
