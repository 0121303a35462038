/*
 * Supplies the step lists that the console driver performs on a terminal and that a model can
 * replay for comparison. Each step is one string, made up from small helpers that repeat, escape
 * or join text, and each script closes with "end" after its pause. The remaining functions turn
 * test parameters into parts of test names.
 */
#include "screen_scripts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace console_testing {
namespace {

std::string repeated(std::string_view pattern, std::size_t length) {
  // Whole patterns are added until the length is reached, then the surplus is cut off. The pattern
  // must not be empty, or the loop would not end.
  std::string text;
  while (text.size() < length) text += pattern;
  return text.substr(0, length);
}

// Every code as a \xHH escape, first to last, leaving out the ones given.
std::string codes(int first, int last, std::initializer_list<int> except = {}) {
  std::string text;
  char escape[8];
  for (int code = first; code <= last; ++code) {
    if (std::find(except.begin(), except.end(), code) != except.end()) continue;
    // Two digits even for small codes, so 5 becomes \x05. As an escape, code 0 can travel in a
    // program argument, which a raw NUL would cut short.
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    text += escape;
  }
  return text;
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

}  // namespace

std::vector<std::string> titleBoxAndWindow() {
  // The window of rows 5 to 24 holds 20 lines, so the 45 lines have to scroll it, while the title
  // box and row 25 lie outside. There is no "end" here, so that a script can add its own steps.
  return {"clear",
          "hide",
          "title",
          "locate 2 3",
          "print Title line",
          "locate 3 3",
          "print Second title line",
          "locate 25 1",
          "print row 25 text",
          "locate 5 1",
          "window 5 24",
          "lines 1 45"};
}

const std::vector<Script>& screenScripts() {
  // Built at the first call and kept until the program exits, so the returned reference stays
  // valid. In BlanksOverText, "short", 30 blanks and "end" cover columns 1 to 38 of a row of 60
  // x's, which leaves those in 39 to 60 standing; "mid" and 68 blanks from column 10 end exactly
  // at column 80.
  static const std::vector<Script> all = {
      {"TitleBoxAndAScrolledWindow",
       joined(titleBoxAndWindow(),
              {"wait mid", "lines 46 48", "reset", "clear", "title", "locate 2 3", "print Closing",
               "locate 6 1", "line Closing line", "end"})},
      {"Row24StaysWhenRow25IsBlanked",
       {"clear", "hide", "locate 24 1", "print row 24 stays", "locate 25 1", "print row 25 text",
        "locate 5 1", "window 5 23", "lines 1 30", "clear", "lines 31 33", "wait mid", "end"}},
      {"WholeScreenScrollsAfterReset",
       {"clear", "title", "reset", "locate 25 1", "print row 25 text", "lines 1 40", "wait mid",
        "print last", "end"}},
      {"WritesAtColumn80AndOnRow25",
       {"clear", "locate 3 1", "print " + repeated("0123456789", 80), "line", "locate 10 1",
        "print " + repeated("abcdefghij", 80), "print next row", "locate 24 1",
        "print " + repeated("ABCDEFGHIJ", 80), "locate 25 1", "print " + repeated("9876543210", 80),
        "wait mid", "end"}},
      {"ControlCodesAndHighCodes",
       {"clear", "locate 2 1", "print " + codes(0, 31, {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}),
        "print \\x7F", "locate 4 1", "print " + codes(128, 191), "locate 6 1",
        "print " + codes(192, 255), "locate 8 1", "print tab\\x09|bell\\x07|cr\\x0Dlf\\x0A|",
        "locate 12 10", "print a\\x1Cb\\x1Dc\\x1Ed\\x1Fe\\x1D\\x1D\\x1D\\x1Ef", "locate 14 1",
        "print vt\\x0Bhome", "wait mid", "end"}},
      // Blanks written over text, and text and blanks onto rows that are blank,
      // also a row that a window of one row has blanked.
      {"BlanksOverText",
       {"clear",
        "locate 3 1",
        "print " + repeated("x", 60),
        "locate 3 1",
        "print short" + std::string(30, ' ') + "end",
        "locate 4 1",
        "print " + repeated("0123456789", 80),
        "locate 4 10",
        "print mid" + std::string(68, ' '),
        "locate 6 1",
        "print a\\x09b\\x09\\x09c",
        "locate 7 1",
        "print " + repeated("y", 80),
        "locate 7 1",
        "print " + std::string(80, ' '),
        "locate 10 1",
        "window 8 12",
        "lines 1 12",
        "window 15 15",
        "line first row",
        "print x",
        "wait mid",
        "reset",
        "locate 25 70",
        "print tail",
        "locate 25 80",
        "print Z",
        "end"}},
      {"ColourOffEndsOnABlankScreen",
       {"mode 0 0 0", "hide", "clear", "title", "locate 2 3", "print Collector", "locate 6 1",
        "line progress", "print more", "wait mid", "end"}},
  };
  return all;
}

std::string sizeName(const PaneSize& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

std::string termName(const std::string& term) {
  std::string name = term;
  // GoogleTest accepts only letters, digits and underscores in these names. Only hyphens are
  // replaced, so a type with a dot, for example, would keep it.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace console_testing
