// DIURNIX held in the middle of its echo at a real terminal, for the tests
// that act on a run under way: the program started in a tmux pane over a
// big log, the pane's tmux server stopped before the program starts, so that
// the program fills the terminal and waits in a write of its echo until the
// test lets the server go on.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "pane_process.h"
#include "scratch.h"
#include "tmux_screen.h"

namespace fault_tests {

// A log of 32767 records, whose echo is far more than a terminal takes in
// before its reader has read some of it.
std::string bigLog();

// Sends a signal to a process when it goes out of scope.
class SignalAtEnd {
 public:
  SignalAtEnd(pid_t pid, int signal) : pid_(pid), signal_(signal) {}
  ~SignalAtEnd();
  SignalAtEnd(const SignalAtEnd&) = delete;
  SignalAtEnd& operator=(const SignalAtEnd&) = delete;

 private:
  pid_t pid_;
  int signal_;
};

struct SplitHeldInItsEcho {
  testing_support::ScratchDirectory scratch;
  std::filesystem::path work = scratch / "work";
  std::string log = bigLog();
  std::optional<testing_support::TmuxScreen> screen;
  PaneProcess pane;
  std::optional<SignalAtEnd> serverContinued;  // a stopped server would hold up the teardown

  bool holdsDayFile() const;
  // The bytes of the day files written so far.
  std::uintmax_t dayFileBytes() const;

  // Starts the split and waits until it is held in its echo; skips the test
  // where the program's calls cannot be seen.
  void start();
};

}  // namespace fault_tests
