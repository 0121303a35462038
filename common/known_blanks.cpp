/*
 * Keeps, per row, the 1-based column where the known blank tail begins: 1 for a blank row, kNone
 * for no tail. Clearing, scrolling and writing update it. toSend only reads it to leave out
 * needless blanks, so written must follow once the codes are out.
 */
#include "known_blanks.h"

#include <algorithm>

void KnownBlanks::rowsCleared(int first, int last) {
  for (int row = first; row <= std::min(last, kScreenRows); ++row) blankFrom_[row - 1] = 1;
}

void KnownBlanks::clearedFrom(int row, int column) {
  if (row > kScreenRows) return;
  std::uint8_t& from = blankFrom_[row - 1];
  from = std::min(from, static_cast<std::uint8_t>(column));
}

void KnownBlanks::scrolledUp(int top, int bottom) {
  if (top > kScreenRows) return;
  bottom = std::min(bottom, kScreenRows);
  // The top row's entry wraps round to the bottom, where the next line overwrites it.
  std::rotate(blankFrom_.begin() + top - 1, blankFrom_.begin() + top, blankFrom_.begin() + bottom);
  blankFrom_[bottom - 1] = 1;
}

KnownBlanks::Run KnownBlanks::toSend(int row, int column, std::string_view codes) const {
  const std::size_t last = codes.find_last_not_of(' ');
  Run run;
  run.text = last == std::string_view::npos ? 0 : last + 1;
  // The trailing blanks on cells before the row's known blank part.
  const int firstBlank = column + static_cast<int>(run.text);
  const int lastBlank = column + static_cast<int>(codes.size()) - 1;
  const int from = row <= kScreenRows ? blankFrom_[row - 1] : kNone;
  // For "ab" and three blanks from column 10, with the tail from 14, only columns 12 and 13 need
  // blanks: 2.
  run.blanks =
      static_cast<std::size_t>(std::max(0, std::min(lastBlank, from - 1) - firstBlank + 1));
  return run;
}

void KnownBlanks::written(int row, int column, std::string_view codes) {
  if (row > kScreenRows || codes.empty()) return;
  std::uint8_t& from = blankFrom_[row - 1];
  const int end = column + static_cast<int>(codes.size());  // the column after the run
  // Three codes from column 5 give end 8: a tail from 8 joins up, one from 9 leaves cell 8
  // unknown.
  if (from > end) return;                                   // cells after the run may show anything
  const std::size_t last = codes.find_last_not_of(' ');
  if (last != std::string_view::npos) {
    from = static_cast<std::uint8_t>(column + static_cast<int>(last) + 1);
  } else {
    from = std::min(from, static_cast<std::uint8_t>(column));
  }
}
