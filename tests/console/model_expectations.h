// Expected screens for the console model tests: rows of blanks with marks
// placed on them, compared row by row with the model.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace console_testing {

// A text placed at (row, column); the text may hold \xHH escapes.
struct Mark {
  int row;
  int column;
  std::string text;
};

// The 25 rows of the model as code page 437 bytes, trailing blanks removed.
std::vector<std::string> modelRows(const Console& model);

// The 25 rows of a blank screen with the marks on it, trailing blanks removed.
std::vector<std::string> screenWith(const std::vector<Mark>& marks);

// The four rows of the title box.
std::vector<Mark> titleBox();

// The marks, then the title box, in one list.
std::vector<Mark> withTitleBox(std::vector<Mark> marks);

}  // namespace console_testing
