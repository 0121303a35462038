/*
 * Builds the two sides of a screen comparison in the same form, one read from the model and one
 * assembled from marks. Marks are laid down in list order, so a later one overwrites an earlier
 * one where they meet.
 */
#include "model_expectations.h"

#include "console_script.h"
#include "cp437.h"

namespace console_testing {
namespace {

void trim(std::string& row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
}

}  // namespace

std::vector<std::string> modelRows(const Console& model) {
  std::vector<std::string> rows;
  for (int row = 1; row <= Console::kRows; ++row) {
    rows.push_back(model.rowText(row));
    trim(rows.back());
  }
  return rows;
}

std::vector<std::string> screenWith(const std::vector<Mark>& marks) {
  std::vector<std::string> rows(Console::kRows, std::string(Console::kColumns, ' '));
  for (const Mark& mark : marks) {
    const std::string text = console_script::decodeText(mark.text);
    // A row outside 1 to 25 throws here. Text that runs past column 80 does not wrap: four
    // characters at column 79 make the row 82 long.
    rows.at(static_cast<std::size_t>(mark.row - 1))
        .replace(static_cast<std::size_t>(mark.column - 1), text.size(), text);
  }
  for (std::string& row : rows) trim(row);
  return rows;
}

std::vector<Mark> titleBox() {
  auto row = [](int number, std::uint8_t left, char fill, std::uint8_t right) {
    std::string text(1, static_cast<char>(left));
    text.append(78, fill);
    text += static_cast<char>(right);
    return Mark{number, 1, text};
  };
  const auto horizontal = static_cast<char>(cp437::kDoubleHorizontal);
  return {row(1, cp437::kDoubleTopLeft, horizontal, cp437::kDoubleTopRight),
          row(2, cp437::kDoubleVertical, ' ', cp437::kDoubleVertical),
          row(3, cp437::kDoubleVertical, ' ', cp437::kDoubleVertical),
          row(4, cp437::kDoubleBottomLeft, horizontal, cp437::kDoubleBottomRight)};
}

std::vector<Mark> withTitleBox(std::vector<Mark> marks) {
  // The box goes first, so that marks placed within it overwrite its blanks instead of being wiped
  // out by them.
  std::vector<Mark> all = titleBox();
  all.insert(all.end(), marks.begin(), marks.end());
  return all;
}

}  // namespace console_testing
