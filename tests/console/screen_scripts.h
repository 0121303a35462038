// The console scripts that every real-terminal test runs (tmux panes and the
// libvterm emulator): each with one "wait mid" pause, so that the screen is
// compared with the model in the middle of the run and at its end.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pane_resizes.h"

namespace console_testing {

struct Script {
  std::string name;
  std::vector<std::string> steps;  // with one "wait mid"
};

const std::vector<Script>& screenScripts();

// The opening of a run as the splitter's: a title box above a window of rows
// 5 to 24, row 25 written, and 45 lines echoed in the window.
std::vector<std::string> titleBoxAndWindow();

// A shell command (with its "; ") that leaves text on every cell of a pane of
// up to 100 x 50, as an earlier command would.
inline const std::string kFillPaneCommand =
    "awk 'BEGIN { for (i = 0; i < 5000; i++) printf \"%c\", 33 + i % 90 }'; ";

using testing_support::PaneSize;

// Short names for the test list, instead of the parameters' bytes.
inline void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

// A terminal type, and whether its terminfo entry can hide the cursor
// (vt100's and ansi's cannot); an entry made for a test comes with its
// terminfo source.
struct TermType {
  TermType(std::string type, bool canHide = true, std::string entries = {})
      : name(std::move(type)), hidesCursor(canHide), source(std::move(entries)) {}
  std::string name;
  bool hidesCursor;
  std::string source;
};
inline void PrintTo(const TermType& type, std::ostream* out) {
  *out << type.name;
}

// "80x25", for test names.
std::string sizeName(const PaneSize& size);

// A terminal type as a part of a test name: "xterm-256color" gives "xterm_256color".
std::string termName(const std::string& term);

}  // namespace console_testing
