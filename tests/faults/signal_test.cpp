// A hang-up or a termination request during a run of DIURNIX at a real
// terminal (a tmux pane): the run ends between two records, so every day
// file holds whole records only, each a copy of a log record with CR LF; it
// dies of the signal; and the terminal is usable again: the cursor shown,
// the scroll region the whole screen, the keyboard's echo and the output
// processing back on.
//
// A whole split takes a fraction of a second, so to catch it in the middle
// the test stops the terminal's tmux server before the program starts: the
// program fills the terminal and waits in its echo until the test has sent
// the signal and lets the server go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "child_process.h"
#include "fault_support.h"
#include "held_echo.h"
#include "pane_process.h"
#include "process_watch.h"
#include "scratch.h"
#include "split_model.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::filesIn;
using testing_support::logRecords;
using testing_support::processState;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::TmuxScreen;
using testing_support::waitingForKey;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writeFile;

void expectTerminalHandedBack(const TmuxScreen& screen, const PaneProcess& pane) {
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(paneFormat(pane, "#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
  std::optional<termios> mode = terminalMode(pane);
  ASSERT_TRUE(mode) << "the pane's terminal cannot be read";
  EXPECT_TRUE(mode->c_lflag & ECHO) << "the keyboard echo is still off";
  EXPECT_TRUE(mode->c_lflag & ICANON) << "line editing is still off";
  EXPECT_TRUE(mode->c_oflag & OPOST) << "output processing is still off";
}

// Every day file a whole-record beginning of what the complete split gives
// it, and the split not complete.
void expectSplitCutBetweenRecords(const fs::path& work, const std::string& log) {
  const Files complete = splitDayFiles(log);
  Files files = filesIn(work);
  ASSERT_TRUE(files.contains("CALLER"));
  EXPECT_TRUE(files.at("CALLER") == log) << "CALLER changed";
  files.erase("CALLER");
  std::size_t written = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(complete.contains(name)) << "a file that the split does not make";
    EXPECT_EQ(bytes.size() % 64, 0u) << "a record was left half-written";
    EXPECT_TRUE(complete.at(name).starts_with(bytes)) << "records that the log does not hold";
    written += bytes.size();
  }
  const std::size_t all =
      std::accumulate(complete.begin(), complete.end(), std::size_t{0},
                      [](std::size_t sum, const auto& day) { return sum + day.second.size(); });
  EXPECT_GT(written, 0u) << "the run was stopped before its first record";
  EXPECT_LT(written, all) << "the run had ended before the signal";
}

class SignalDuringTheSplit : public testing::TestWithParam<int> {};

TEST_P(SignalDuringTheSplit, EndsItBetweenRecordsAndHandsTheTerminalBack) {
  const int signal = GetParam();
  SplitHeldInItsEcho run;
  ASSERT_NO_FATAL_FAILURE(run.start());
  if (IsSkipped()) return;

  ASSERT_EQ(::kill(run.pane.pid, signal), 0);
  ASSERT_EQ(::kill(run.pane.server, SIGCONT), 0);

  ASSERT_TRUE(run.screen->waitForEnd()) << "the run went on after the signal";
  EXPECT_EQ(run.screen->exitStatus(), 128 + signal) << "the run did not die of the signal";
  expectTerminalHandedBack(*run.screen, run.pane);
  expectSplitCutBetweenRecords(run.work, run.log);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheSplit, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                           return signal.param == SIGTERM ? "Termination" : "HangUp";
                         });

// While this lives, orphaned descendants become this process's children,
// so that the test can wait for a program whose shell died before it.
class AdoptingOrphans {
 public:
  AdoptingOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~AdoptingOrphans() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  AdoptingOrphans(const AdoptingOrphans&) = delete;
  AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;
};

TEST(TerminalGoesAway, TheSplitEndsBetweenRecords) {
  AdoptingOrphans adopting;
  SplitHeldInItsEcho run;
  ASSERT_NO_FATAL_FAILURE(run.start());
  if (IsSkipped()) return;

  // The terminal's other end dies: the terminal hangs up under the program.
  ASSERT_EQ(::kill(run.pane.server, SIGKILL), 0);

  std::optional<int> status;
  ASSERT_TRUE(waitUntil([&] {
    int raw = 0;
    if (::waitpid(run.pane.pid, &raw, WNOHANG) == run.pane.pid) status = raw;
    return status || processState(run.pane.pid) == 0;
  })) << "the program still runs";
  // Its shell may have waited for it first; otherwise its end is known here.
  if (status) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP)
        << "the program did not die of the hang-up: status " << *status;
  }
  expectSplitCutBetweenRecords(run.work, run.log);
}

// A split that fails at its second entry, whose day file is a directory, and
// waits at the return prompt; the test sends SIGTERM once ready says so.
void terminateAtTheReturnPrompt(const std::function<bool(const PaneProcess&)>& ready) {
  ScratchDirectory scratch;
  const fs::path work = scratch / "work";
  fs::create_directories(work / "12-02-88");
  const std::string log =
      logRecords(joined({entry("first", "12-01-88", 3), entry("second", "12-02-88", 2)}));
  writeFile(work / "CALLER", log);
  TmuxScreen screen(80, 25, paneCommand(DIURNIX_PATH, scratch / "pane"), work);
  std::optional<PaneProcess> pane = awaitPaneProcess(scratch / "pane");
  ASSERT_TRUE(pane) << "the program did not start";
  const std::string unseen = whyCallsUnseen(pane->pid);
  if (!unseen.empty()) GTEST_SKIP() << unseen;
  ASSERT_EQ(::kill(pane->pid, SIGCONT), 0);
  ASSERT_TRUE(screen.waitForText("Hit any key to return to system"));
  ASSERT_TRUE(waitUntil([&] { return ready(*pane); }));

  ASSERT_EQ(::kill(pane->pid, SIGTERM), 0);

  ASSERT_TRUE(screen.waitForEnd()) << "the termination request did not end the wait for a key";
  EXPECT_EQ(screen.exitStatus(), 128 + SIGTERM);
  EXPECT_TRUE(screen.waitForText("Path/File access error in module DIURNIX  at address"));
  expectTerminalHandedBack(screen, *pane);
  EXPECT_EQ(filesIn(work),
            (Files{{"CALLER", log}, {"12-01-88", splitDayFiles(log).at("12-01-88")}}));
  EXPECT_TRUE(fs::is_empty(work / "12-02-88"));
}

TEST(TerminationAtTheReturnPrompt, EndsTheWaitForAKey) {
  terminateAtTheReturnPrompt([](const PaneProcess& pane) { return waitingForKey(pane.pid); });
}

// The prompt pauses before it waits, with the keyboard already switched to
// single keys; a request that arrives then must end the run as well.
TEST(TerminationAtTheReturnPrompt, EndsTheRunWhenItComesBeforeTheWait) {
  terminateAtTheReturnPrompt([](const PaneProcess& pane) {
    std::optional<termios> mode = terminalMode(pane);
    return mode && !(mode->c_lflag & ICANON);
  });
}

}  // namespace
