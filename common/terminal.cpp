#include "terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "cp437.h"
#include "file_system.h"
#include "screen_size.h"
#include "terminfo.h"

namespace {

constexpr std::size_t kFlushBytes = 4096;
constexpr auto kFlushInterval = std::chrono::milliseconds(50);

}  // namespace

Terminal Terminal::plainStreamTo(int handle, bool utf8) {
  return Terminal(Kind::kPlainStream, handle, utf8);
}

Terminal Terminal::forStandardOutput() {
  const int handle = STDOUT_FILENO;
  if (!::isatty(handle)) return plainStreamTo(handle, false);
  if (!terminfo::load(handle)) return plainStreamTo(handle, true);

  Terminal screen(Kind::kScreen, handle, true);
  screen.cursorAddress_ = terminfo::text("cup");
  screen.scrollRegion_ = terminfo::text("csr");
  if (screen.cursorAddress_ == nullptr || screen.scrollRegion_ == nullptr) {
    return plainStreamTo(handle, true);
  }
  // Expanded once: the echo sends some of these for every line.
  auto expanded = [](const char* name, std::string fallback) {
    const char* capability = terminfo::text(name);
    return capability ? terminfo::expand(capability) : fallback;
  };
  screen.clearToLineEnd_ = expanded("el", "");
  screen.scrollForward_ = expanded("ind", "\n");
  screen.hideCursor_ = expanded("civis", "");
  screen.showCursor_ = expanded("cnorm", "");
  screen.bell_ = expanded("bel", "\a");
  screen.plainAttributes_ = expanded("sgr0", "");
  screen.lastCellScrolls_ = terminfo::flag("am") && !terminfo::flag("xenl");

  winsize size{};
  if (::ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screen.rows_ = size.ws_row;
    screen.columns_ = size.ws_col;
  } else if (terminfo::number("lines") > 0 && terminfo::number("cols") > 0) {
    screen.rows_ = terminfo::number("lines");
    screen.columns_ = terminfo::number("cols");
  }
  return screen;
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
  if (regionTop_ == top && regionBottom_ == bottom) return;
  emit(terminfo::expand(scrollRegion_, top - 1, bottom - 1));
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = cursorColumn_ = 0;  // setting the region moves the cursor
}

void Terminal::putGlyph(std::uint8_t code) {
  if (utf8_) {
    emit(cp437::utf8(code));
  } else {
    pending_ += static_cast<char>(code);
  }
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
  quietKeyboard();
  emit(plainAttributes_);
  emit(hideCursor_);
}

void Terminal::cellWritten(int row, int column, std::uint8_t code) {
  const char byte = static_cast<char>(code);
  cellsWritten(row, column, std::string_view(&byte, 1));
}

void Terminal::cellsWritten(int row, int column, std::string_view codes) {
  if (plainStream()) {
    if (utf8_) {
      for (char code : codes) putGlyph(static_cast<std::uint8_t>(code));
    } else {
      pending_ += codes;
    }
    lineOpen_ = true;
    if (pending_.size() >= kFlushBytes) flush();
    return;
  }
  handedOver_ = false;
  if (row > rows_ || column > columns_) return;
  int shown = std::min(static_cast<int>(codes.size()), columns_ - column + 1);
  // Without the pending-wrap state, the bottom-right cell would scroll the screen.
  if (lastCellScrolls_ && row == rows_ && column + shown - 1 == columns_) --shown;
  if (shown <= 0) return;
  moveTo(row, column);
  for (char code : codes.substr(0, static_cast<std::size_t>(shown))) {
    putGlyph(static_cast<std::uint8_t>(code));
  }
  cursorColumn_ += shown;
  if (cursorColumn_ > columns_) cursorRow_ = cursorColumn_ = 0;  // wrap state differs by terminal
  if (pending_.size() >= kFlushBytes) flush();
}

void Terminal::rowBlanked(int row) {
  if (plainStream()) return;
  handedOver_ = false;
  if (row > rows_) return;
  if (clearToLineEnd_.empty()) {
    cellsWritten(row, 1, std::string(kScreenColumns, ' '));
    return;
  }
  moveTo(row, 1);
  emit(clearToLineEnd_);
}

void Terminal::windowScrolled(int top, int bottom) {
  if (plainStream()) return;
  handedOver_ = false;
  if (top > rows_) return;
  const int shownBottom = std::min(bottom, rows_);
  if (top < shownBottom) {
    setRegion(top, shownBottom);
    moveTo(shownBottom, 1);
    emit(scrollForward_);
  }
  // A row scrolled up from below the terminal's edge (or a window of one shown
  // row) is drawn from the model.
  if ((bottom > shownBottom || top == shownBottom) && modelRows_) {
    cellsWritten(shownBottom, 1, modelRows_(shownBottom));
  }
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
    regionTop_ = regionBottom_ = 0;
    setRegion(1, rows_);
    moveTo(std::min(cursorRow, rows_), std::min({cursorColumn, kScreenColumns, columns_}));
    handedOver_ = true;
    cursorRow_ = cursorColumn_ = 0;
  }
  flush();
}

void Terminal::restored(int cursorRow, int cursorColumn) {
  if (!plainStream()) {
    if (regionTop_ != 1 || regionBottom_ != rows_) {
      regionTop_ = regionBottom_ = 0;
      setRegion(1, rows_);
    }
    if (!handedOver_) {
      moveTo(std::min(cursorRow, rows_), std::min({cursorColumn, kScreenColumns, columns_}));
    }
    emit(showCursor_);
  }
  flush();
  restoreKeyboard();
}
