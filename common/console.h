// The console: a PC text screen of 25 rows by 80 columns, with its cursor, a
// scroll window and a function-key label line that owns row 25.
//
// This is the model only. Every operation changes the cells, the cursor and
// the window here, and tells the attached Terminal (terminal.h) what changed;
// the terminal alone knows how to show it. A console with no terminal is a
// pure model, which is how the tests drive it. A terminal that never draws
// from the model (a plain stream) needs no cells: the console attached to one
// keeps its cursor and window only, and its cells stay as they were.
//
// Rows and columns count from 1. Column 81 is a state of its own: column 80
// of the row has been written and the next character goes to the next line;
// a line end there only moves to the next row, and a cursor move leaves it.
// A check that fails ends the run through fatalError (run_end.h) with code 5,
// "Illegal function call", the console unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "call_site.h"
#include "screen_size.h"

class Terminal;

// The control codes a printed text may hold; every other code below 32 is
// shown as its glyph.
namespace control_code {
inline constexpr std::uint8_t kBell = 7;             // sounds; nothing moves
inline constexpr std::uint8_t kTab = 9;              // blanks to the next stop of 8, at least one
inline constexpr std::uint8_t kLineFeed = 10;        // a line end
inline constexpr std::uint8_t kWindowHome = 11;      // the cursor to (windowTop, 1)
inline constexpr std::uint8_t kFormFeed = 12;        // clearScreen
inline constexpr std::uint8_t kCarriageReturn = 13;  // a line end
inline constexpr std::uint8_t kCursorRight = 28;     // within the window, wrapping down a row
inline constexpr std::uint8_t kCursorLeft = 29;      // within the window, wrapping up a row
inline constexpr std::uint8_t kCursorUp = 30;        // within the window
inline constexpr std::uint8_t kCursorDown = 31;      // within the window
}  // namespace control_code

class Console {
 public:
  static constexpr int kRows = kScreenRows;
  static constexpr int kColumns = kScreenColumns;
  static constexpr int kLabelRow = 25;
  static constexpr int kTabWidth = 8;
  static constexpr std::uint8_t kLightGreyOnBlack = 7;

  struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = kLightGreyOnBlack;
  };

  using Where = CallSite;

  explicit Console(Terminal* terminal = nullptr, bool colourAtStart = true);

  // Shows the console on the terminal (none: a pure model); whether its
  // window stays the whole screen, and whether it keeps its cells, as on a
  // plain stream it does neither, is settled here, once.
  void attach(Terminal* terminal);

  // Mode 0 only (else 5); a change of the colour switch blanks the screen, window rows 1-24.
  void selectTextMode(int mode, int colourSwitch, int page, Where where = Where::current());
  // Switches the function-key labels off; they are never on, so nothing changes.
  void hideKeyLabels();
  // Blanks the window's rows and row 25; the cursor to (windowTop, 1).
  void clearScreen();
  // Moves the cursor; 5 for a row outside the window (row 25 allowed) or a column outside 1-80.
  void locate(int row, int column, Where where = Where::current());
  // Writes at the cursor; a text that does not fit the rest of a begun row starts on the next.
  void print(std::string_view text);
  // print, then a line end: column 1 of the next row, the window scrolling at its bottom.
  void printLine(std::string_view text);
  // Rows top to bottom become the window (5 unless 1 <= top <= bottom <= 25); cursor to (top, 1).
  void setScrollWindow(int top, int bottom, Where where = Where::current());
  // The window becomes rows 1-25; cursor to (1, 1).
  void resetScrollWindow();
  // The double-line frame on rows 1-4, each written from a locate to its column 1.
  void drawTitleBox(Where where = Where::current());
  // The end of a run: the colour state of the start back, the cursor shown.
  void restoreConsole();
  // Sends what the terminal has gathered so far, before a pause in the run.
  void flush();

  Cell cell(int row, int column) const {
    const Row& shown = rowAt(row);
    return {shown.codes[column - 1], shown.attributes[column - 1]};
  }
  // The 80 character codes of a row.
  std::string rowText(int row) const { return std::string(rowCodes(row)); }
  std::string_view rowCodes(int row) const {
    const Row& shown = rowAt(row);
    return {reinterpret_cast<const char*>(shown.codes.data()), shown.codes.size()};
  }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  bool colourOn() const { return colourOn_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool screenUsed() const { return screenUsed_; }

 private:
  void markScreenUsed();  // at the first operation on the screen, the terminal starts
  bool moveToNextRow();   // column 1 of the next row; true where the window must scroll instead
  void lineEnd();
  void scrollWindow();
  void blankRows(int first, int last);
  void writeCharacter(std::uint8_t code);
  void writeRun(std::string_view codes);  // printable, and fitting in the row
  void control(std::uint8_t code);
  void moveCursor(int row, int column);
  void reinitialise();

  // The cells, a row at a time; scrolling reorders rows instead of copying them.
  struct Row {
    std::array<std::uint8_t, kColumns> codes;
    std::array<std::uint8_t, kColumns> attributes;
  };
  Row& rowAt(int row) { return rows_[rowOrder_[row - 1]]; }
  const Row& rowAt(int row) const { return rows_[rowOrder_[row - 1]]; }

  std::array<Row, kRows> rows_;
  std::array<std::uint8_t, kRows> rowOrder_;  // screen row r shows rows_[rowOrder_[r - 1]]
  std::uint8_t attribute_ = kLightGreyOnBlack;
  std::uint8_t blankAttribute_ = kLightGreyOnBlack;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int windowTop_ = 1;
  int windowBottom_ = kRows - 1;
  bool keyLabelsShown_ = false;
  bool colourOn_;
  bool startColourOn_;
  bool screenUsed_ = false;
  bool cursorVisible_ = false;
  Terminal* terminal_ = nullptr;
  bool wholeWindowOnly_ = false;  // the terminal keeps the whole window: it never moves
  bool cellsKept_ = true;         // false where nothing ever reads them back
};

// The one console of the run, attached to the standard output's terminal by
// beginProgram (program_frame.h).
Console& console();
