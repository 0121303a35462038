// 32767 echoed lines of 62 characters in the scroll window of rows 5 to 24
// under a title box, as the day splitter echoes a log: run it with standard
// output on a pseudo-terminal or on /dev/null.
#include <string>

#include "console.h"
#include "program_frame.h"

namespace {

void echo() {
  Console& screen = console();
  screen.clearScreen();
  screen.drawTitleBox();
  screen.locate(5, 1);
  screen.setScrollWindow(5, 24);
  std::string line(62, ' ');
  for (int n = 1; n <= 32767; ++n) {
    std::string number = std::to_string(n);
    line.replace(0, number.size(), number);
    screen.printLine(line);
  }
}

}  // namespace

int main() {
  return runProgram("BENCH   ", echo);
}
