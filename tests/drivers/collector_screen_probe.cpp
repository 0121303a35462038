// Runs the collector's whole flow in the current directory on a console model
// with no terminal, ended the bare way (bare_run.h), and when the run exits
// writes the screen it left to standard output: 25 rows of 80 code page 437
// bytes, each followed by a line feed, then the cursor's row and column.
//
// The console starts with colour off here. The flow's selectTextMode (0, 0, 0)
// then changes nothing (its clearScreen blanks the screen all the same), and
// the end of the run has no colour to switch back, so the screen stays as the
// flow drew it instead of being blanked.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bare_run.h"
#include "collector.h"
#include "console.h"
#include "date_window.h"

namespace {

void writeScreen() {
  const Console& screen = console();
  std::string dump;
  for (int row = 1; row <= Console::kRows; ++row) dump += screen.rowText(row) + '\n';
  dump += std::to_string(screen.cursorRow()) + ' ' + std::to_string(screen.cursorColumn()) + '\n';
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main() {
  console() = Console(nullptr, /*colourAtStart=*/false);
  std::atexit(writeScreen);
  const int status = testing_support::runBare([] { runCollector(todayKey()); });
  // A normal end hands the console back, as the frame's does.
  if (status == 0) console().restoreConsole();
  return status;
}
