// A second terminal emulator for the tests: libvterm in the test process,
// fed with the bytes a program wrote, read back cell by cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace console_testing {

class EmulatorScreen {
 public:
  // A terminal of columns x rows that takes its input as UTF-8, or as bytes of
  // an 8-bit character set, where 0x80 to 0x9F are control codes.
  EmulatorScreen(int columns, int rows, bool utf8 = true);
  ~EmulatorScreen();
  EmulatorScreen(const EmulatorScreen&) = delete;
  EmulatorScreen& operator=(const EmulatorScreen&) = delete;

  void feed(std::string_view bytes);

  // The rows as UTF-8, trailing blanks removed.
  std::vector<std::string> rows() const;
  // The cursor, counted from 1.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  // What the terminal sent back, as answers to requests in its input.
  const std::string& answers() const { return answers_; }

 private:
  VTerm* terminal_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
  std::string answers_;
};

}  // namespace console_testing
