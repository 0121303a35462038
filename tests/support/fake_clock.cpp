/*
 * Puts env and two variable settings in front of a command, as a word list or, with each word
 * quoted, as one shell line built from that same list.
 */
#include "fake_clock.h"

#include "tmux_screen.h"

namespace testing_support {

std::vector<std::string> atClock(const std::string& clock, std::vector<std::string> command) {
  // "+60" passes unchanged, while "1988-12-13 12:00:00" becomes "@1988-12-13 12:00:00".
  command.insert(command.begin(), {"env", std::string("LD_PRELOAD=") + FAKE_CLOCK_PRELOAD,
                                   "FAKETIME=" + (clock.starts_with('+') ? clock : "@" + clock)});
  return command;
}

std::string atClockShell(const std::string& clock, const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : atClock(clock, command)) {
    if (!line.empty()) line += ' ';
    line += shellQuote(word);
  }
  return line;
}

}  // namespace testing_support
