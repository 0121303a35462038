/*
 * Brings a split to a standstill in the middle of its echo and measures what it has written by
 * then. start() relies on a strict order of signals: the tmux server stops while the program is
 * itself still stopped, and only then may the program run.
 */
#include "held_echo.h"

#include <signal.h>
#include <termios.h>

#include <iterator>

#include "caller_log_generator.h"
#include "process_watch.h"
#include "waiting.h"

namespace fault_tests {

namespace fs = std::filesystem;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writingStandardOutput;

std::string bigLog() {
  caller_log::LogOptions options;
  options.entries = 2000;
  options.dates = 30;
  options.records = 32767;
  return caller_log::makeCallerLog(options);
}

SignalAtEnd::~SignalAtEnd() {
  ::kill(pid_, signal_);
}

bool SplitHeldInItsEcho::holdsDayFile() const {
  // CALLER is the one file start() puts here, so a second entry means a day file exists.
  return std::distance(fs::directory_iterator(work), fs::directory_iterator()) > 1;
}

std::uintmax_t SplitHeldInItsEcho::dayFileBytes() const {
  std::uintmax_t bytes = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(work)) {
    std::error_code gone;
    if (file.path().filename() != "CALLER") bytes += fs::file_size(file.path(), gone);
  }
  return bytes;
}

void SplitHeldInItsEcho::start() {
  fs::create_directory(work);
  testing_support::writeFile(work / "CALLER", log);
  screen.emplace(80, 25, paneCommand(DIURNIX_PATH, scratch / "pane"), work);
  std::optional<PaneProcess> found = awaitPaneProcess(scratch / "pane");
  ASSERT_TRUE(found) << "the program did not start";
  pane = *found;
  const std::string unseen = whyCallsUnseen(pane.pid);
  // This returns from start() only; the calling test must check IsSkipped() itself.
  if (!unseen.empty()) GTEST_SKIP() << unseen;
  ASSERT_EQ(::kill(pane.server, SIGSTOP), 0);
  // Set before the next assertion, so that a failure there still continues the server. Being
  // declared after screen, it is destroyed first.
  serverContinued.emplace(pane.server, SIGCONT);
  ASSERT_EQ(::kill(pane.pid, SIGCONT), 0);
  ASSERT_TRUE(waitUntil([&] { return writingStandardOutput(pane.pid) && holdsDayFile(); }))
      << "the program does not wait in its echo";
  std::optional<termios> mode = terminalMode(pane);
  ASSERT_TRUE(mode) << "the pane's terminal cannot be read";
  EXPECT_FALSE(mode->c_lflag & ECHO) << "the run left the echo on, so checking it shows nothing";
}

}  // namespace fault_tests
