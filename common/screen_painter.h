// What a screen shows of the console's cells, and how it changes them. The
// terminal's own cells mirror the console's top-left 25 x 80 corner (clipped
// on a smaller terminal; on a bigger one, clearing the screen clears all of
// it); only changes are sent, never blanks onto cells that the terminal is
// known to show blank (known_blanks.h). The window scrolls with the
// terminal's scroll region, else by deleting and inserting a line, else by
// drawing its rows again.
#pragma once

#include <string_view>

#include "glyph_output.h"
#include "known_blanks.h"
#include "output_buffer.h"
#include "terminal_capabilities.h"
#include "terminal_output.h"

class ScreenPainter {
 public:
  ScreenPainter(const TerminalCapabilities& offered, GlyphOutput& glyphs, OutputBuffer& out)
      : offered_(offered), glyphs_(glyphs), out_(out) {}

  void showModel(TerminalOutput::ModelRows rows) { modelRows_ = std::move(rows); }
  void setSize(TerminalSize size) { size_ = size; }
  TerminalSize size() const { return size_; }

  void cellsWritten(int row, int column, std::string_view codes);
  void rowsBlanked(int first, int last);
  void windowScrolled(int top, int bottom);

  void moveTo(int row, int column);
  // The cursor moved to the console's cursor, clipped to the terminal.
  void moveToClipped(int row, int column);
  // The whole screen as the scroll region, sent whatever we believe it to be.
  void wholeRegion();
  // Whether the region is known to be the whole screen.
  bool regionWhole() const { return regionTop_ == 1 && regionBottom_ == size_.rows; }
  // The region taken for the whole screen without sending anything.
  void regionBecameWhole();
  // Others write from here on: where the cursor is and what the cells show is
  // not known any more.
  void forgetCursorAndCells();
  // The whole terminal cleared and the model's rows drawn anew.
  void redraw();

 private:
  int shownColumns() const {
    return size_.columns < kScreenColumns ? size_.columns : kScreenColumns;
  }
  void emit(std::string_view bytes) { out_.add(bytes); }
  void setRegion(int top, int bottom);
  bool modelBlankFrom(int row, int column) const;
  void sendRun(int row, int column, std::string_view codes);
  void sendBottomRightCell(int row, std::uint8_t code);
  void drawRow(int row);
  void clearRow(int row);
  bool scrollRows(int top, int bottom);

  const TerminalCapabilities& offered_;
  GlyphOutput& glyphs_;
  OutputBuffer& out_;
  TerminalOutput::ModelRows modelRows_;
  TerminalSize size_;
  // What we know of the screen's cursor and scroll region (0 = unknown), and
  // of its blank cells.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  KnownBlanks blanks_;
};
