// Where the first control code of a text stands, as the console's print
// finds it many bytes at a time: every length up to a few words, a control
// code at every place or none, among every kind of printable byte.
#include "printable_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableRun, StopsAtTheFirstControlCodeWhereverItStands) {
  // Bytes next to the control codes' edge (31 and 32, 127, the top three
  // bits) and the codes above 127 that a mask could take for controls.
  const std::string printable = std::string(" ~\x7f\x80\x9f\xa0\xdf\xe0\xff!", 10);
  for (const char control : {'\0', '\t', '\x1c', '\x1f'}) {
    for (std::size_t length = 0; length <= 70; ++length) {
      std::string text;
      for (std::size_t at = 0; at < length; ++at) text += printable[(at * 7 + length) % 10];
      EXPECT_EQ(printableRun(text), length) << "no control code in " << length;
      for (std::size_t place = 0; place < length; ++place) {
        std::string withControl = text;
        withControl[place] = control;
        if (place + 3 < length) withControl[place + 3] = control;  // a second one later
        EXPECT_EQ(printableRun(withControl), place)
            << "code " << int(control) << " at " << place << " of " << length;
      }
    }
  }
}

}  // namespace
