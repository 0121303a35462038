// What the renderer knows a terminal shows blank, so that it never sends
// blanks onto cells that already are: for each of the console's rows, the
// column from which on every cell is blank. Nothing here knows a control
// sequence; the terminal (terminal.h) says what it sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen_size.h"

class KnownBlanks {
 public:
  KnownBlanks() { forget(); }

  // Nothing is known: at start, or after others have written on the terminal.
  void forget() { blankFrom_.fill(kNone); }
  // Whole rows are blank, as after clearing them.
  void rowsCleared(int first, int last);
  // The row is blank from the column on, as after clearing to the line's end.
  void clearedFrom(int row, int column);
  // Rows top to bottom moved up by one, and a blank row came in at the bottom.
  void scrolledUp(int top, int bottom);

  bool rowBlank(int row) const { return blankFrom_[row - 1] == 1; }

  // Of a run of codes to be written on the row from the column on: how many
  // lead up to and include its last character that is not a blank, and how
  // many of the blanks after them the terminal may not show yet.
  struct Run {
    std::size_t text = 0;
    std::size_t blanks = 0;
  };
  Run toSend(int row, int column, std::string_view codes) const;

  // The codes have been written on the row from the column on.
  void written(int row, int column, std::string_view codes);

 private:
  static constexpr std::uint8_t kNone = kScreenColumns + 1;
  std::array<std::uint8_t, kScreenRows> blankFrom_;
};
