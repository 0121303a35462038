// The console: a PC text screen of 25 rows by 80 columns, with its cursor, a
// scroll window and a function-key label line that owns row 25.
//
// This is the model only. Every operation changes the cells, the cursor and
// the window here, and tells the attached Terminal (terminal.h) what changed;
// the terminal alone knows how to show it. A console with no terminal is a
// pure model, which is how the tests drive it.
//
// Rows and columns count from 1. Column 81 is a state of its own: column 80
// of the row has been written and the next character goes to the next line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "call_site.h"

class Terminal;

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kLabelRow = 25;
  static constexpr int kTabWidth = 8;
  static constexpr std::uint8_t kLightGreyOnBlack = 7;

  struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = kLightGreyOnBlack;
  };

  using Where = CallSite;

  explicit Console(Terminal* terminal = nullptr, bool colourAtStart = true);

  void attach(Terminal* terminal) { terminal_ = terminal; }

  void selectTextMode(int mode, int colourSwitch, int page, Where where = Where::current());
  void hideKeyLabels();
  void clearScreen();
  void locate(int row, int column, Where where = Where::current());
  void print(std::string_view text);
  void printLine(std::string_view text);
  void setScrollWindow(int top, int bottom, Where where = Where::current());
  void resetScrollWindow();
  void drawTitleBox(Where where = Where::current());
  void restoreConsole();
  // Sends what the terminal has gathered so far, before a pause in the run.
  void flush();

  Cell cell(int row, int column) const {
    const Row& shown = rowAt(row);
    return {shown.codes[column - 1], shown.attributes[column - 1]};
  }
  // The 80 character codes of a row.
  std::string rowText(int row) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  bool colourOn() const { return colourOn_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool screenUsed() const { return screenUsed_; }

 private:
  void use();
  void lineEnd();
  void scrollWindow();
  void blankRow(int row);
  void writeCharacter(std::uint8_t code);
  void writeRun(std::string_view codes);  // printable, and fitting in the row
  void control(std::uint8_t code);
  void moveCursor(int row, int column);
  void reinitialise();
  bool plainStream() const;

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
  Terminal* terminal_;
};

// The one console of the run, attached to the standard output's terminal by
// beginProgram (program_frame.h).
Console& console();
