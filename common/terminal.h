// The terminal behind the console: the only code that knows control sequences.
//
// Decided once at start, from the standard output:
//  - a screen: a terminal whose terminfo entry can address the cursor and set
//    a scroll region. The terminal's own cells mirror the console's top-left
//    25 x 80 corner (clipped on a smaller terminal); only changes are sent,
//    the window scrolls with the terminal's scroll region, and code page 437
//    goes out as UTF-8. Until restored, keys typed are not echoed and the
//    break key throws no output away.
//  - a plain stream: anything else (a file, a pipe, TERM=dumb, an unknown
//    TERM). The characters printed go out as they are, each line end as
//    CR LF; a line left for another row by a cursor move ends with CR LF too,
//    so that each screen row stands on a line of its own.
//
// Output is gathered and written in large pieces, at least every 50 ms while
// the console is busy, and always before the failure report and at the end.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Terminal {
 public:
  enum class Kind { kScreen, kPlainStream };

  // The terminal of the standard output, as described above.
  static Terminal forStandardOutput();

  // A plain stream to the handle; utf8 shows code page 437 as UTF-8.
  static Terminal plainStreamTo(int handle, bool utf8);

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
  void rowBlanked(int row);
  void windowScrolled(int top, int bottom);
  void lineEnded();
  void cursorPlaced();
  void bell();
  void restored(int cursorRow, int cursorColumn);

  // Hands the screen over for plain writes from the cursor on: the scroll
  // region becomes the whole screen, so that a line end on the bottom row
  // scrolls everything. Afterwards the cursor is the terminal's own.
  void prepareForPlainWrites(int cursorRow, int cursorColumn);

  // Writes bytes straight to the handle, unbuffered, after what is pending.
  void writeDirect(std::string_view bytes);

  void flush();

 private:
  Terminal(Kind kind, int handle, bool utf8) : kind_(kind), handle_(handle), utf8_(utf8) {}

  void emit(std::string_view bytes) { pending_ += bytes; }
  void moveTo(int row, int column);
  void setRegion(int top, int bottom);
  void putGlyph(std::uint8_t code);
  bool visible(int row, int column) const { return row <= rows_ && column <= columns_; }
  void flushWhenDue();
  void quietKeyboard();
  void restoreKeyboard();

  Kind kind_;
  int handle_;
  bool utf8_;
  ModelRows modelRows_;
  std::string pending_;
  std::chrono::steady_clock::time_point lastFlush_{};

  // The screen: its size, what its terminfo entry offers, and what we know of
  // its cursor and scroll region (0 = unknown).
  int rows_ = 25;
  int columns_ = 80;
  bool lastCellScrolls_ = false;  // auto margins without the pending-wrap state
  const char* cursorAddress_ = nullptr;
  const char* scrollRegion_ = nullptr;
  // The capabilities without parameters, sent as they are; empty when absent.
  std::string clearToLineEnd_;
  std::string scrollForward_ = "\n";
  std::string hideCursor_;
  std::string showCursor_;
  std::string bell_ = "\a";
  std::string plainAttributes_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  bool handedOver_ = false;
  // The keyboard's mode as found, while the run keeps typed keys off the screen.
  termios keyboardAtStart_{};
  bool keyboardQuieted_ = false;

  // The plain stream: whether the current line holds anything.
  bool lineOpen_ = false;
};
