#include "screen_output.h"

ScreenOutput::ScreenOutput(int handle, TerminalCapabilities offered, GlyphOutput glyphs)
    : offered_(std::move(offered)),
      out_(handle),
      glyphs_(std::move(glyphs)),
      painter_(offered_, glyphs_, out_),
      keyboard_(handle) {
  readSize();
}

void ScreenOutput::readSize() {
  painter_.setSize(readTerminalSize(out_.handle(), painter_.size()));
}

// Plain attributes, the alternate characters enabled and the cursor hidden.
void ScreenOutput::takeScreen() {
  out_.add(offered_.plainAttributes);
  out_.add(glyphs_.enableAlternateCharacters());
  out_.add(offered_.hideCursor);
}

void ScreenOutput::started() {
  started_ = true;
  keyboard_.enter();
  takeScreen();
}

void ScreenOutput::cellsWritten(int row, int column, std::string_view codes) {
  handedOver_ = false;
  painter_.cellsWritten(row, column, codes);
}

void ScreenOutput::rowsBlanked(int first, int last) {
  handedOver_ = false;
  painter_.rowsBlanked(first, last);
}

void ScreenOutput::windowScrolled(int top, int bottom) {
  handedOver_ = false;
  painter_.windowScrolled(top, bottom);
}

// The scroll region becomes the whole screen, so that a line end on the
// bottom row scrolls everything; afterwards the cursor is the terminal's own.
void ScreenOutput::prepareForPlainWrites(int cursorRow, int cursorColumn) {
  readSize();
  painter_.wholeRegion();
  painter_.moveToClipped(cursorRow, cursorColumn);
  handedOver_ = true;
  painter_.forgetCursorAndCells();
  out_.flush();
}

// The screen as the shell expects it: the scroll region its whole current
// size, the cursor shown where the model has it (or where plain writes left it).
void ScreenOutput::handBack(int cursorRow, int cursorColumn) {
  readSize();
  if (!painter_.regionWhole()) painter_.wholeRegion();
  if (!handedOver_) painter_.moveToClipped(cursorRow, cursorColumn);
  out_.add(offered_.showCursor);
}

void ScreenOutput::restored(int cursorRow, int cursorColumn) {
  handBack(cursorRow, cursorColumn);
  ended_ = true;
  out_.flush();
  keyboard_.leave();
}

void ScreenOutput::suspend(int cursorRow, int cursorColumn) {
  const bool handingBack = held();
  if (handingBack) handBack(cursorRow, cursorColumn);
  out_.flush();
  if (handingBack) {
    keyboard_.handBack();
  } else {
    keyboard_.leave();
  }
}

void ScreenOutput::resume() {
  if (!held()) return;
  readSize();
  keyboard_.takeAgain();
  takeScreen();
  if (!handedOver_) painter_.redraw();
  out_.flush();
}

void ScreenOutput::resized() {
  readSize();
  if (!held()) return;
  if (handedOver_) {
    // The terminal's region is its whole new size; the report stays as it is.
    painter_.regionBecameWhole();
    return;
  }
  painter_.redraw();
  out_.flush();
}
