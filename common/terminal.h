// The terminal behind the console: the only code that knows control sequences.
//
// Decided once at start, from the standard output:
//  - a screen: a terminal whose terminfo entry can address the cursor. The
//    terminal's own cells mirror the console's top-left 25 x 80 corner
//    (clipped on a smaller terminal; on a bigger one, clearing the screen
//    clears all of it); only changes are sent, never blanks onto cells that
//    the terminal is known to show blank. The window scrolls with the
//    terminal's scroll region, else by deleting and inserting a line, else
//    by drawing its rows again. Until restored, keys typed are not echoed and
//    the break key throws no output away.
//  - a plain stream: anything else (a file, a pipe, TERM=dumb, an unknown
//    TERM). The characters printed go out as they are, each line end as
//    CR LF; a line left for another row by a cursor move ends with CR LF too,
//    so that each screen row stands on a line of its own.
// At a terminal, code page 437 goes out as UTF-8 when the locale's character
// set is UTF-8. Otherwise nothing but ASCII is sent: the line-drawing
// characters through the terminal's alternate character set where it has
// one, every other character above 127 as its nearest ASCII (cp437.h). A
// file or a pipe gets the code page 437 bytes as they stand.
//
// Output is gathered and written in large pieces, at least every 50 ms while
// the console is busy, and always before the failure report and at the end.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "known_blanks.h"

class Terminal {
 public:
  enum class Kind { kScreen, kPlainStream };
  // How the codes of the model go out.
  enum class Characters { kCodePage437, kUtf8, kAscii };

  // The terminal of the standard output, as described above.
  static Terminal forStandardOutput();

  // A plain stream to the handle.
  static Terminal plainStreamTo(int handle, Characters characters);

  bool plainStream() const { return kind_ == Kind::kPlainStream; }

  // A read-only view of the model: the kScreenColumns character codes of a
  // screen row, for a row the terminal must draw from the model itself.
  using ModelRows = std::function<std::string_view(int row)>;
  void showModel(ModelRows rows) { modelRows_ = std::move(rows); }

  // What the console tells its terminal.
  void started();
  void cellWritten(int row, int column, std::uint8_t code);
  // A run of cells written on one row from the column on.
  void cellsWritten(int row, int column, std::string_view codes);
  // Rows first to last have become blank.
  void rowsBlanked(int first, int last);
  void windowScrolled(int top, int bottom);
  void lineEnded();
  void cursorPlaced();
  void bell();
  void restored(int cursorRow, int cursorColumn);

  // Hands the screen over for plain writes from the cursor on: the scroll
  // region becomes the whole screen, so that a line end on the bottom row
  // scrolls everything. Afterwards the cursor is the terminal's own.
  void prepareForPlainWrites(int cursorRow, int cursorColumn);

  // Job control and a change of the terminal's size, acted on at a safe point
  // of the run. suspend hands the terminal back as at the end, before the
  // process stops; resume takes it again and draws the model anew; resized
  // reads the new size and draws the model anew. Once the screen has been
  // handed over for plain writes, nothing is drawn again.
  void suspend(int cursorRow, int cursorColumn);
  void resume();
  void resized();

  // Writes bytes straight to the handle, unbuffered, after what is pending.
  void writeDirect(std::string_view bytes);

  void flush();

 private:
  Terminal(Kind kind, int handle, Characters characters)
      : kind_(kind), handle_(handle), characters_(characters) {}

  void loadCapabilities();
  void loadAlternateCharacters();
  void readSize();
  void emit(std::string_view bytes) { pending_ += bytes; }
  void moveTo(int row, int column);
  void setRegion(int top, int bottom);
  void wholeRegion();
  void putGlyphs(std::string_view codes);
  void putGlyph(std::uint8_t code);
  void leaveAlternateCharacters();
  bool modelBlankFrom(int row, int column) const;
  void sendRun(int row, int column, std::string_view codes);
  void sendBottomRightCell(int row, std::uint8_t code);
  void drawRow(int row);
  void redraw();
  void handBack(int cursorRow, int cursorColumn);
  bool scrollRows(int top, int bottom);
  void clearRow(int row);
  int shownColumns() const { return columns_ < kScreenColumns ? columns_ : kScreenColumns; }
  void flushWhenDue();
  void quietKeyboard();
  void requietKeyboard();
  void restoreKeyboard();

  Kind kind_;
  int handle_;
  Characters characters_;
  ModelRows modelRows_;
  std::string pending_;
  std::chrono::steady_clock::time_point lastFlush_{};

  // The screen: its size and what its terminfo entry offers.
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool lastCellScrolls_ = false;  // auto margins without the pending-wrap state
  const char* cursorAddress_ = nullptr;
  const char* scrollRegion_ = nullptr;
  // The capabilities without parameters (or with a count of 1), sent as they
  // are; empty when absent.
  std::string clearScreen_;
  std::string clearToScreenEnd_;
  std::string clearToLineEnd_;
  std::string scrollForward_ = "\n";
  std::string deleteLine_;
  std::string insertLine_;
  std::string insertCharacter_;  // one blank at the cursor, the rest of the row moving right
  std::string enterInsertMode_;
  std::string exitInsertMode_;
  std::string hideCursor_;
  std::string showCursor_;
  std::string bell_ = "\a";
  std::string plainAttributes_;
  std::string enableAlternateCharacters_;
  std::string enterAlternateCharacters_;
  std::string exitAlternateCharacters_;
  // Per code, the byte that shows it in the alternate character set; 0: none.
  std::array<char, 256> alternateCharacters_{};

  // What we know of the screen's cursor and scroll region (0 = unknown), and
  // of its blank cells.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  KnownBlanks blanks_;
  bool alternateOn_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool handedOver_ = false;
  // The keyboard's mode as found, while the run keeps typed keys off the screen.
  termios keyboardAtStart_{};
  bool keyboardQuieted_ = false;
  bool keyboardHandedBack_ = false;  // by suspend, until resume

  // The plain stream: whether the current line holds anything.
  bool lineOpen_ = false;
};
