#include "terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "cp437.h"
#include "file_system.h"
#include "locale_charset.h"
#include "screen_size.h"
#include "terminfo.h"

namespace {

constexpr std::size_t kFlushBytes = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(50);

// A capability without parameters, expanded once: the echo sends some of
// these for every line.
std::string expanded(const char* name, std::string fallback = "") {
  const char* capability = terminfo::text(name);
  return capability ? terminfo::expand(capability) : fallback;
}

// A capability for one line or character: the one that takes a count (dl)
// with a count of 1, else the one of its own (dl1).
std::string expandedForOne(const char* single, const char* counted) {
  if (const char* capability = terminfo::text(counted)) return terminfo::expand(capability, 1, 0);
  return expanded(single);
}

bool isPrintableAscii(char code) {
  return code >= 32 && code < 127;
}

}  // namespace

Terminal Terminal::plainStreamTo(int handle, Characters characters) {
  return Terminal(Kind::kPlainStream, handle, characters);
}

Terminal Terminal::forStandardOutput() {
  const int handle = STDOUT_FILENO;
  if (!::isatty(handle)) return plainStreamTo(handle, Characters::kCodePage437);
  const Characters characters =
      locale_charset::speaksUtf8() ? Characters::kUtf8 : Characters::kAscii;
  if (!terminfo::load(handle) || terminfo::text("cup") == nullptr) {
    return plainStreamTo(handle, characters);
  }
  Terminal screen(Kind::kScreen, handle, characters);
  screen.loadCapabilities();
  if (characters == Characters::kAscii) screen.loadAlternateCharacters();
  screen.readSize();
  return screen;
}

void Terminal::loadCapabilities() {
  cursorAddress_ = terminfo::text("cup");
  scrollRegion_ = terminfo::text("csr");
  clearScreen_ = expanded("clear");
  clearToScreenEnd_ = expanded("ed");
  clearToLineEnd_ = expanded("el");
  scrollForward_ = expanded("ind", "\n");
  deleteLine_ = expandedForOne("dl1", "dl");
  insertLine_ = expandedForOne("il1", "il");
  enterInsertMode_ = expanded("smir");
  exitInsertMode_ = expanded("rmir");
  // ich1 alone inserts a blank only on a terminal without an insert mode.
  insertCharacter_ = terminfo::text("ich") || enterInsertMode_.empty()
                         ? expandedForOne("ich1", "ich")
                         : std::string();
  hideCursor_ = expanded("civis");
  showCursor_ = expanded("cnorm");
  bell_ = expanded("bel", "\a");
  plainAttributes_ = expanded("sgr0");
  lastCellScrolls_ = terminfo::flag("am") && !terminfo::flag("xenl");
}

// The alternate character set, for a terminal that takes no more than ASCII:
// acsc pairs each key (cp437.h) with the character that shows it there.
void Terminal::loadAlternateCharacters() {
  const char* pairs = terminfo::text("acsc");
  std::string enter = expanded("smacs");
  std::string exit = expanded("rmacs");
  if (pairs == nullptr || enter.empty() || exit.empty()) return;
  std::array<char, 128> shownBy{};
  for (const char* pair = pairs; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
    const auto key = static_cast<unsigned char>(pair[0]);
    if (key < shownBy.size()) shownBy[key] = pair[1];
  }
  for (int code = 0; code < 256; ++code) {
    const char key = cp437::alternateKey(static_cast<std::uint8_t>(code));
    if (key == 0) continue;
    const char shown = shownBy[static_cast<unsigned char>(key)];
    // Never a control code, C1 controls included: they are what this mode avoids.
    const auto byte = static_cast<unsigned char>(shown);
    if (byte < 32 || (byte >= 127 && byte < 160)) continue;
    alternateCharacters_[static_cast<std::size_t>(code)] = shown;
  }
  enterAlternateCharacters_ = std::move(enter);
  exitAlternateCharacters_ = std::move(exit);
  enableAlternateCharacters_ = expanded("enacs");
}

void Terminal::readSize() {
  winsize size{};
  if (::ioctl(handle_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else if (terminfo::number("lines") > 0 && terminfo::number("cols") > 0) {
    rows_ = terminfo::number("lines");
    columns_ = terminfo::number("cols");
  }
}

void Terminal::moveTo(int row, int column) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorRow_ == row && column == 1) {
    emit("\r");
  } else {
    emit(terminfo::expand(cursorAddress_, row - 1, column - 1));
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Terminal::setRegion(int top, int bottom) {
  if (scrollRegion_ == nullptr || (regionTop_ == top && regionBottom_ == bottom)) return;
  emit(terminfo::expand(scrollRegion_, top - 1, bottom - 1));
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorColumn_ = 0;  // setting the region moves the cursor
}

// The whole screen as the scroll region, sent whatever we believe it to be.
void Terminal::wholeRegion() {
  regionTop_ = regionBottom_ = 0;
  setRegion(1, rows_);
}

void Terminal::putGlyphs(std::string_view codes) {
  if (characters_ == Characters::kCodePage437) {
    pending_ += codes;
    return;
  }
  while (!codes.empty()) {
    const std::size_t ascii = static_cast<std::size_t>(
        std::find_if_not(codes.begin(), codes.end(), isPrintableAscii) - codes.begin());
    if (ascii > 0) {
      leaveAlternateCharacters();
      pending_ += codes.substr(0, ascii);
      codes.remove_prefix(ascii);
      continue;
    }
    putGlyph(static_cast<std::uint8_t>(codes.front()));
    codes.remove_prefix(1);
  }
}

void Terminal::putGlyph(std::uint8_t code) {
  switch (characters_) {
    case Characters::kCodePage437:
      pending_ += static_cast<char>(code);
      return;
    case Characters::kUtf8:
      emit(cp437::utf8(code));
      return;
    case Characters::kAscii:
      if (const char shown = alternateCharacters_[code]; shown != 0) {
        if (!alternateOn_) emit(enterAlternateCharacters_);
        alternateOn_ = true;
        pending_ += shown;
      } else {
        leaveAlternateCharacters();
        pending_ += cp437::nearestAscii(code);
      }
      return;
  }
}

void Terminal::leaveAlternateCharacters() {
  if (alternateOn_) emit(exitAlternateCharacters_);
  alternateOn_ = false;
}

void Terminal::flushWhenDue() {
  if (pending_.size() >= kFlushBytes ||
      std::chrono::steady_clock::now() - lastFlush_ >= kFlushInterval) {
    flush();
  }
}

void Terminal::flush() {
  disk::writeAll(handle_, pending_);
  pending_.clear();
  lastFlush_ = std::chrono::steady_clock::now();
}

void Terminal::writeDirect(std::string_view bytes) {
  flush();
  disk::writeAll(handle_, bytes);
}

// Keys typed during the run must not be echoed onto the screen, where they
// would also move the cursor behind the renderer's back; and the break key,
// whose signal the run ignores, must not throw away output still on its way
// to the terminal. Output goes out as sent, without the line discipline's
// processing: the renderer addresses every move itself. A run in the
// background leaves the mode alone.
void Terminal::quietKeyboard() {
  if (::tcgetpgrp(handle_) != ::getpgrp() || ::tcgetattr(handle_, &keyboardAtStart_) != 0) return;
  requietKeyboard();
}

// The quiet mode set again over the mode found, as after a stop that the run
// did not make itself, when the shell may have set its own mode meanwhile.
void Terminal::requietKeyboard() {
  termios quiet = keyboardAtStart_;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
  quiet.c_lflag |= NOFLSH;
  quiet.c_oflag &= static_cast<tcflag_t>(~OPOST);
  keyboardQuieted_ = ::tcsetattr(handle_, TCSANOW, &quiet) == 0;
}

void Terminal::restoreKeyboard() {
  if (keyboardQuieted_) ::tcsetattr(handle_, TCSANOW, &keyboardAtStart_);
  keyboardQuieted_ = false;
}

void Terminal::started() {
  if (plainStream()) return;
  started_ = true;
  quietKeyboard();
  emit(plainAttributes_);
  emit(enableAlternateCharacters_);
  emit(hideCursor_);
}

void Terminal::cellWritten(int row, int column, std::uint8_t code) {
  const char byte = static_cast<char>(code);
  cellsWritten(row, column, std::string_view(&byte, 1));
}

void Terminal::cellsWritten(int row, int column, std::string_view codes) {
  if (plainStream()) {
    putGlyphs(codes);
    lineOpen_ = true;
    if (pending_.size() >= kFlushBytes) flush();
    return;
  }
  handedOver_ = false;
  if (row > rows_ || column > shownColumns()) return;
  codes = codes.substr(0, static_cast<std::size_t>(shownColumns() - column + 1));
  const KnownBlanks::Run run = blanks_.toSend(row, column, codes);
  const int blanksFrom = column + static_cast<int>(run.text);
  if (!clearToLineEnd_.empty() && run.blanks > clearToLineEnd_.size() &&
      modelBlankFrom(row, blanksFrom)) {
    // The row's blank end in one capability instead of the blanks.
    sendRun(row, column, codes.substr(0, run.text));
    moveTo(row, blanksFrom);
    emit(clearToLineEnd_);
    blanks_.clearedFrom(row, blanksFrom);
  } else {
    sendRun(row, column, codes.substr(0, run.text + run.blanks));
  }
  if (pending_.size() >= kFlushBytes) flush();
}

// Whether the model's row is blank from the column to the terminal's edge.
bool Terminal::modelBlankFrom(int row, int column) const {
  if (column > shownColumns()) return true;
  if (!modelRows_) return false;
  const std::string_view rest = modelRows_(row).substr(
      static_cast<std::size_t>(column - 1), static_cast<std::size_t>(shownColumns() - column + 1));
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

// Codes that fit the terminal's row, sent as they are.
void Terminal::sendRun(int row, int column, std::string_view codes) {
  if (codes.empty()) return;
  const int last = column + static_cast<int>(codes.size()) - 1;
  if (lastCellScrolls_ && row == rows_ && last == columns_) {
    sendRun(row, column, codes.substr(0, codes.size() - 1));
    sendBottomRightCell(row, static_cast<std::uint8_t>(codes.back()));
    return;
  }
  moveTo(row, column);
  putGlyphs(codes);
  leaveAlternateCharacters();
  blanks_.written(row, column, codes);
  cursorColumn_ += static_cast<int>(codes.size());
  if (cursorColumn_ > columns_) cursorRow_ = cursorColumn_ = 0;  // wrap state differs by terminal
}

// Without the pending-wrap state, writing the bottom-right cell would scroll
// the screen: the cell is written one column to the left and pushed into
// place by inserting the cell before it. A terminal that cannot insert keeps
// the cell blank.
void Terminal::sendBottomRightCell(int row, std::uint8_t code) {
  const bool canInsert =
      !insertCharacter_.empty() || (!enterInsertMode_.empty() && !exitInsertMode_.empty());
  if (!canInsert || !modelRows_ || columns_ < 2) return;
  const int last = columns_;
  const char cells[2] = {modelRows_(row)[static_cast<std::size_t>(last - 2)],
                         static_cast<char>(code)};
  moveTo(row, last - 1);
  putGlyph(code);
  cursorColumn_ = last;
  moveTo(row, last - 1);
  if (!insertCharacter_.empty()) {
    emit(insertCharacter_);
    putGlyph(static_cast<std::uint8_t>(cells[0]));
  } else {
    emit(enterInsertMode_);
    putGlyph(static_cast<std::uint8_t>(cells[0]));
    emit(exitInsertMode_);
  }
  leaveAlternateCharacters();
  cursorColumn_ = last;
  blanks_.written(row, last - 1, std::string_view(cells, 2));
}

// The row as the model holds it, drawn over whatever the terminal shows there.
void Terminal::drawRow(int row) {
  if (modelRows_ && row <= rows_) cellsWritten(row, 1, modelRows_(row));
}

void Terminal::clearRow(int row) {
  if (blanks_.rowBlank(row)) return;
  if (clearToLineEnd_.empty()) {
    cellsWritten(row, 1, std::string(kScreenColumns, ' '));
    return;
  }
  moveTo(row, 1);
  emit(clearToLineEnd_);
  blanks_.clearedFrom(row, 1);
}

void Terminal::rowsBlanked(int first, int last) {
  if (plainStream()) return;
  handedOver_ = false;
  if (first > rows_) return;
  const int shownLast = std::min(last, rows_);
  bool known = true;
  for (int row = first; row <= shownLast; ++row) known = known && blanks_.rowBlank(row);
  if (known) return;
  // Down to the console's last row, the rest of a bigger terminal is cleared
  // with it, so that nothing from before stays outside the console's corner.
  const bool toTheEnd = last >= kScreenRows || last >= rows_;
  if (toTheEnd && first == 1 && !clearScreen_.empty()) {
    emit(clearScreen_);
    cursorRow_ = cursorColumn_ = 1;
    blanks_.rowsCleared(1, kScreenRows);
  } else if (toTheEnd && !clearToScreenEnd_.empty()) {
    moveTo(first, 1);
    emit(clearToScreenEnd_);
    blanks_.rowsCleared(first, kScreenRows);
  } else {
    for (int row = first; row <= shownLast; ++row) clearRow(row);
  }
}

// Rows top to bottom of the terminal scroll up by one; false when the
// terminal has no way to do that.
bool Terminal::scrollRows(int top, int bottom) {
  if (scrollRegion_ != nullptr) {
    setRegion(top, bottom);
    moveTo(bottom, 1);
    emit(scrollForward_);
  } else if (top == 1 && bottom == rows_) {
    moveTo(bottom, 1);
    emit(scrollForward_);
  } else if (!deleteLine_.empty() && (bottom == rows_ || !insertLine_.empty())) {
    // Deleting the top row pulls up every row below it; a row inserted under
    // the window puts the rows below the window back in place.
    moveTo(top, 1);
    emit(deleteLine_);
    if (bottom < rows_) {
      moveTo(bottom, 1);
      emit(insertLine_);
    }
  } else {
    return false;
  }
  blanks_.scrolledUp(top, bottom);
  return true;
}

void Terminal::windowScrolled(int top, int bottom) {
  if (plainStream()) return;
  handedOver_ = false;
  if (top > rows_) return;
  const int shownBottom = std::min(bottom, rows_);
  if (top < shownBottom && !scrollRows(top, shownBottom)) {
    for (int row = top; row <= shownBottom; ++row) drawRow(row);
    return;
  }
  // A row scrolled up from below the terminal's edge (or a window of one shown
  // row) is drawn from the model.
  if (bottom > shownBottom || top == shownBottom) drawRow(shownBottom);
}

void Terminal::lineEnded() {
  if (plainStream()) {
    emit("\r\n");
    lineOpen_ = false;
  }
  flushWhenDue();
}

void Terminal::cursorPlaced() {
  if (plainStream() && lineOpen_) {
    emit("\r\n");
    lineOpen_ = false;
  }
}

void Terminal::bell() {
  emit(bell_);
}

void Terminal::prepareForPlainWrites(int cursorRow, int cursorColumn) {
  if (!plainStream()) {
    readSize();
    wholeRegion();
    moveTo(std::min(cursorRow, rows_), std::min(cursorColumn, shownColumns()));
    handedOver_ = true;
    cursorRow_ = cursorColumn_ = 0;
    blanks_.forget();
  }
  flush();
}

// The screen as the shell expects it: the scroll region its whole current
// size, the cursor shown where the model has it (or where plain writes left it).
void Terminal::handBack(int cursorRow, int cursorColumn) {
  readSize();
  if (regionTop_ != 1 || regionBottom_ != rows_) wholeRegion();
  if (!handedOver_) moveTo(std::min(cursorRow, rows_), std::min(cursorColumn, shownColumns()));
  emit(showCursor_);
}

void Terminal::restored(int cursorRow, int cursorColumn) {
  if (!plainStream()) {
    handBack(cursorRow, cursorColumn);
    ended_ = true;
  }
  flush();
  restoreKeyboard();
}

void Terminal::suspend(int cursorRow, int cursorColumn) {
  if (!plainStream() && started_ && !ended_) {
    handBack(cursorRow, cursorColumn);
    keyboardHandedBack_ = keyboardQuieted_;
  }
  flush();
  restoreKeyboard();
}

void Terminal::resume() {
  if (plainStream() || !started_ || ended_) return;
  readSize();
  // The shell's mode read anew after a stop of our own; after one that
  // someone else made, the mode found at start stays the one to hand back.
  if (keyboardHandedBack_ || !keyboardQuieted_) {
    quietKeyboard();
  } else {
    requietKeyboard();
  }
  keyboardHandedBack_ = false;
  emit(plainAttributes_);
  emit(enableAlternateCharacters_);
  emit(hideCursor_);
  if (!handedOver_) redraw();
  flush();
}

void Terminal::resized() {
  if (plainStream()) return;
  readSize();
  if (!started_ || ended_) return;
  if (handedOver_) {
    // The terminal's region is its whole new size; the report stays as it is.
    regionTop_ = 1;
    regionBottom_ = rows_;
    return;
  }
  redraw();
  flush();
}

// The whole terminal cleared and the model's rows drawn anew: what the
// terminal showed, its cursor and its scroll region are not known any more.
void Terminal::redraw() {
  regionTop_ = regionBottom_ = 0;
  cursorRow_ = cursorColumn_ = 0;
  blanks_.forget();
  rowsBlanked(1, kScreenRows);
  for (int row = 1; row <= std::min(kScreenRows, rows_); ++row) drawRow(row);
}
