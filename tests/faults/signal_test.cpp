// A hang-up, a termination request or a quit during a run of DIURNIX at a
// real terminal (a tmux pane): the run ends between two records, so every
// day file holds whole records only, each a copy of a log record with CR LF;
// it dies of the signal; and the terminal's keyboard is usable again: its
// echo, line editing and output processing back on.
//
// A whole split takes a fraction of a second, so to catch it in the middle
// the test stops the terminal's tmux server before the program starts: the
// program fills the terminal and waits in its echo, and the signal comes
// while the terminal takes nothing. The run must end all the same, with the
// lock let go, before the test lets the server go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <string>

#include "background_child.h"
#include "child_process.h"
#include "fault_support.h"
#include "held_echo.h"
#include "pane_process.h"
#include "process_watch.h"
#include "program_texts.h"
#include "scratch.h"
#include "split_model.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::BackgroundChild;
using testing_support::ChildResult;
using testing_support::filesIn;
using testing_support::logRecords;
using testing_support::processEnded;
using testing_support::processState;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::TmuxScreen;
using testing_support::waitingForKey;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writeFile;
using testing_support::writingStandardOutput;

void expectKeyboardHandedBack(const PaneProcess& pane) {
  std::optional<termios> mode = terminalMode(pane);
  ASSERT_TRUE(mode) << "the pane's terminal cannot be read";
  EXPECT_TRUE(mode->c_lflag & ECHO) << "the keyboard echo is still off";
  EXPECT_TRUE(mode->c_lflag & ICANON) << "line editing is still off";
  EXPECT_TRUE(mode->c_oflag & OPOST) << "output processing is still off";
}

void expectTerminalHandedBack(const TmuxScreen& screen, const PaneProcess& pane) {
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(paneFormat(pane, "#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
  expectKeyboardHandedBack(pane);
}

// While this lives, the programs that the test starts leave no core file in
// their directory, as a quit may: a core is the system's business, not the
// split's.
class WithoutCoreFiles {
 public:
  WithoutCoreFiles() {
    ::getrlimit(RLIMIT_CORE, &before_);
    const rlimit none{0, before_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~WithoutCoreFiles() { ::setrlimit(RLIMIT_CORE, &before_); }
  WithoutCoreFiles(const WithoutCoreFiles&) = delete;
  WithoutCoreFiles& operator=(const WithoutCoreFiles&) = delete;

 private:
  rlimit before_{};
};

std::string signalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "Termination";
    case SIGHUP:
      return "HangUp";
    case SIGQUIT:
      return "Quit";
  }
  return "Signal" + std::to_string(signal);
}

class SignalDuringTheSplit : public testing::TestWithParam<int> {};

TEST_P(SignalDuringTheSplit, EndsItBetweenRecordsThoughTheTerminalTakesNothing) {
  const int signal = GetParam();
  WithoutCoreFiles noCores;
  SplitHeldInItsEcho run;
  ASSERT_NO_FATAL_FAILURE(run.start());
  if (IsSkipped()) return;

  ASSERT_EQ(::kill(run.pane.pid, signal), 0);

  // The terminal still takes nothing: what the run would have drawn is lost,
  // but not the keyboard's mode, nor the lock.
  ASSERT_TRUE(waitUntil([&] { return processEnded(run.pane.pid); }))
      << "the run went on after the signal";
  expectKeyboardHandedBack(run.pane);
  expectSplitCutBetweenRecords(run.work, run.log);
  const ChildResult next = runIn(run.work, {DIURNIX_PATH});
  EXPECT_EQ(next.exitStatus, 0) << "the lock outlived the run: " << next.errors;

  ASSERT_EQ(::kill(run.pane.server, SIGCONT), 0);
  ASSERT_TRUE(run.screen->waitForEnd());
  EXPECT_EQ(run.screen->exitStatus(), 128 + signal) << "the run did not die of the signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheSplit, testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& signal) {
                           return signalName(signal.param);
                         });

// A run started with the signals ignored (nohup, a script's background job)
// goes on through them: held in a write to a pipe that nobody reads yet, it
// gets each signal and then splits the whole log.
TEST(SignalsIgnoredAtStart, StayIgnored) {
  ScratchDirectory scratch;
  const std::string log = logRecords(joined({entry("first", "12-01-88", 1200)}));
  writeFile(scratch / "CALLER", log);
  BackgroundChild split({"sh", "-c", "trap '' HUP TERM QUIT; exec \"$0\"", DIURNIX_PATH},
                        scratch.path());
  const std::string unseen = whyCallsUnseen(split.pid());
  if (!unseen.empty()) GTEST_SKIP() << unseen;
  ASSERT_TRUE(waitUntil([&] { return writingStandardOutput(split.pid()); }))
      << "the split never waited on its full output";

  for (int signal : {SIGHUP, SIGTERM, SIGQUIT}) ASSERT_EQ(::kill(split.pid(), signal), 0);

  const ChildResult run = split.drain();
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  Files expected = splitDayFiles(log);
  expected["CALLER"] = log;
  EXPECT_TRUE(filesIn(scratch.path()) == expected) << "the split did not go on to its end";
}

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
// waits at the return prompt; the test sends the signal once ready says so.
void stopAtTheReturnPrompt(int signal, const std::function<bool(const PaneProcess&)>& ready) {
  SCOPED_TRACE(signalName(signal));
  WithoutCoreFiles noCores;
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
  ASSERT_TRUE(screen.waitForText(std::string(testing_support::kReturnPrompt)));
  ASSERT_TRUE(waitUntil([&] { return ready(*pane); }));

  ASSERT_EQ(::kill(pane->pid, signal), 0);

  ASSERT_TRUE(screen.waitForEnd()) << "the stop request did not end the wait for a key";
  EXPECT_EQ(screen.exitStatus(), 128 + signal);
  EXPECT_TRUE(screen.waitForText("Path/File access error in module DIURNIX  at address"));
  expectTerminalHandedBack(screen, *pane);
  EXPECT_EQ(filesIn(work),
            (Files{{"CALLER", log}, {"12-01-88", splitDayFiles(log).at("12-01-88")}}));
  EXPECT_TRUE(fs::is_empty(work / "12-02-88"));
}

// The quit key itself is a key there: the wait reads single keys, without
// the terminal's signals. A quit signal from elsewhere ends the run.
constexpr int kStopSignals[] = {SIGTERM, SIGQUIT};

TEST(StopRequestAtTheReturnPrompt, EndsTheWaitForAKey) {
  for (int signal : kStopSignals) {
    stopAtTheReturnPrompt(signal, [](const PaneProcess& pane) { return waitingForKey(pane.pid); });
  }
}

// The prompt pauses before it waits, with the keyboard already switched to
// single keys; a request that arrives then must end the run as well.
TEST(StopRequestAtTheReturnPrompt, EndsTheRunWhenItComesBeforeTheWait) {
  for (int signal : kStopSignals) {
    stopAtTheReturnPrompt(signal, [](const PaneProcess& pane) {
      std::optional<termios> mode = terminalMode(pane);
      return mode && !(mode->c_lflag & ICANON);
    });
  }
}

}  // namespace
