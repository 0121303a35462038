// The run and the signals of its terminal, in tmux panes that are full of
// text when the driver starts: the window resized while the run waits (the
// screen drawn anew at each size, the echo scrolling in its window again
// afterwards, the scroll region the terminal's whole size after the end);
// a stop from the keyboard in a shell with job control (the terminal handed
// back while stopped, taken again and drawn anew after `fg`, keys typed then
// kept off the screen); a stop, a resize and a continue at the return
// prompt, which goes on waiting with the report left as it stands; and the
// requests that end a run (the quit key, a termination, a hang-up), after
// which the terminal is as it was before the run.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "console.h"
#include "console_script.h"
#include "keyboard_read.h"
#include "process_watch.h"
#include "program_texts.h"
#include "scratch.h"
#include "screen_scripts.h"
#include "terminal_run.h"

namespace console_testing {
namespace {

using console_script::modelAfter;
using console_script::shownRows;
using testing_support::processEnded;
using testing_support::processState;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::TmuxScreen;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writingStandardOutput;

// A run whose echo goes on in its window after each pause.
const std::vector<std::string> kSteps = [] {
  std::vector<std::string> steps = titleBoxAndWindow();
  for (const char* step : {"wait mid", "typed 4", "lines 46 70", "wait late", "end"}) {
    steps.push_back(step);
  }
  return steps;
}();

std::vector<std::string> shownAt(const std::string& pause, const PaneSize& size) {
  return shownRows(modelAfter(stepsBefore(kSteps, pause)), size.rows, size.columns);
}

std::string wholeRegion(const PaneSize& size) {
  return "0 " + std::to_string(size.rows - 1);
}

// Types the line that the driver waits for after "wait mid", lets it echo on
// to "wait late", and expects the model's screen there.
void typeAndEchoOn(const TmuxScreen& screen, const ScratchDirectory& scratch,
                   const PaneSize& size) {
  screen.typeText("abc\n");
  resume(scratch.path(), "mid");
  ASSERT_TRUE(waitUntilReached(scratch.path(), "late"));
  const auto late = shownAt("wait late", size);
  EXPECT_EQ(awaitRows(screen, late), late);
}

using testing_support::Resizes;

class ResizeDuringTheRun : public testing::TestWithParam<Resizes> {};

TEST_P(ResizeDuringTheRun, DrawsTheScreenAnewAndKeepsTheWindow) {
  ScratchDirectory scratch;
  TmuxScreen screen(80, 25, kFillPaneCommand + driverCommand("TESTPROG", kSteps), scratch.path());
  ASSERT_TRUE(waitUntilReached(scratch.path(), "mid"));

  PaneSize size{80, 25};
  for (const PaneSize& next : GetParam().sizes) {
    size = next;
    SCOPED_TRACE(sizeName(size));
    ASSERT_TRUE(screen.resize(size.columns, size.rows));
    const auto expected = shownAt("wait mid", size);
    EXPECT_EQ(awaitRows(screen, expected), expected);
  }

  // The echo after the resizes scrolls the window only, the title box stays.
  ASSERT_NO_FATAL_FAILURE(typeAndEchoOn(screen, scratch, size));
  resume(scratch.path(), "late");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  const auto atEnd = shownRows(modelAfter(kSteps), size.rows, size.columns);
  EXPECT_EQ(awaitRows(screen, atEnd), atEnd);
  EXPECT_EQ(screen.format("#{scroll_region_upper} #{scroll_region_lower}"), wholeRegion(size));
  EXPECT_TRUE(screen.cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeDuringTheRun, testing::ValuesIn(testing_support::kResizes),
                         testing_support::resizesName);

pid_t driverAt(const ScratchDirectory& scratch, const std::string& pause) {
  std::ifstream reached(scratch / (pause + ".reached"));
  pid_t pid = 0;
  reached >> pid;
  return pid;
}

TEST(StopFromTheKeyboard, HandsTheTerminalBackAndTakesItAgain) {
  ScratchDirectory scratch;
  TmuxScreen screen(80, 25, kFillPaneCommand + "sh -i", scratch.path());
  screen.typeText(driverCommand("TESTPROG", kSteps) + "\n");
  ASSERT_TRUE(waitUntilReached(scratch.path(), "mid"));
  const PaneSize size{80, 25};
  const auto midway = shownAt("wait mid", size);
  ASSERT_EQ(awaitRows(screen, midway), midway);
  ASSERT_GT(driverAt(scratch, "mid"), 0);

  screen.sendKeys("C-z");
  ASSERT_TRUE(screen.waitForText("Stopped")) << "the shell does not tell of the stop";
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.format("#{scroll_region_upper} #{scroll_region_lower}"), wholeRegion(size));
  std::optional<termios> stopped = screen.terminalMode();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->c_lflag & ECHO) << "the keyboard's echo is still off";
  EXPECT_TRUE(stopped->c_oflag & OPOST) << "output processing is still off";

  screen.typeText("fg\n");
  EXPECT_EQ(awaitRows(screen, midway), midway) << "the screen was not drawn anew";
  EXPECT_FALSE(screen.cursorVisible());
  std::optional<termios> again = screen.terminalMode();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->c_lflag & ECHO) << "typed keys would show on the screen";

  // Keys typed now wait on the input, unseen, while the echo goes on.
  ASSERT_NO_FATAL_FAILURE(typeAndEchoOn(screen, scratch, size));
  resume(scratch.path(), "late");
}

struct StopRequest {
  std::string name;
  int signal;
  std::string key;  // the key that sends it at the terminal; empty: sent to the run
};

void PrintTo(const StopRequest& request, std::ostream* out) {
  *out << request.name;
}

class StopRequestDuringTheRun : public testing::TestWithParam<StopRequest> {};

// The run ends at its next safe point and dies of the signal, the scroll
// region the whole screen, the cursor shown, and the keyboard's settings
// those of before the run. (What the screen shows after it is the shell's
// business: some tell of the signal there.) The shell around the run
// catches the quit key itself, so that it lives to tell the run's status (a
// caught signal is the default one again in the run).
TEST_P(StopRequestDuringTheRun, HandsTheTerminalBackAndDiesOfTheSignal) {
  const StopRequest& request = GetParam();
  ScratchDirectory scratch;
  TmuxScreen screen(80, 25,
                    kFillPaneCommand + "ulimit -c 0; trap : QUIT; stty -a > before.txt; " +
                        driverCommand("TESTPROG", kSteps) +
                        "; status=$?; stty -a > after.txt; (exit $status)",
                    scratch.path());
  ASSERT_TRUE(waitUntilReached(scratch.path(), "mid"));
  const PaneSize size{80, 25};
  const auto midway = shownAt("wait mid", size);
  ASSERT_EQ(awaitRows(screen, midway), midway);

  if (request.key.empty()) {
    ASSERT_EQ(::kill(driverAt(scratch, "mid"), request.signal), 0);
  } else {
    screen.sendKeys(request.key);
  }

  ASSERT_TRUE(screen.waitForEnd()) << "the run went on";
  EXPECT_EQ(screen.exitStatus(), 128 + request.signal) << "the run did not die of the signal";
  EXPECT_EQ(screen.format("#{scroll_region_upper} #{scroll_region_lower}"), wholeRegion(size));
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(readFile(scratch / "after.txt"), readFile(scratch / "before.txt"))
      << "the keyboard's settings differ from those before the run";
}

INSTANTIATE_TEST_SUITE_P(Requests, StopRequestDuringTheRun,
                         testing::Values(StopRequest{"QuitKey", SIGQUIT, "'C-\\'"},
                                         StopRequest{"Termination", SIGTERM, ""},
                                         StopRequest{"HangUp", SIGHUP, ""}),
                         [](const testing::TestParamInfo<StopRequest>& named) {
                           return named.param.name;
                         });

// A terminal held with Ctrl-S takes nothing: the run, waiting in a write of
// its echo, must end all the same once asked to, with the keyboard's settings
// handed back; what it would have drawn is lost. The shell that tells of the
// signal writes to the held terminal too, so the run's own end is watched.
TEST(StopRequestAtAHeldTerminal, EndsTheRunWithTheKeyboardHandedBack) {
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {"clear", "hide", "title", "locate 5 1", "window 5 24",
                                          "lines 1 45", "wait mid",
                                          // More than the terminal takes in, then a safe point.
                                          "lines 46 3000", "wait late", "end"};
  TmuxScreen screen(80, 25,
                    "stty -a > before.txt; " + driverCommand("TESTPROG", steps) +
                        "; status=$?; stty -a > after.txt; (exit $status)",
                    scratch.path());
  ASSERT_TRUE(waitUntilReached(scratch.path(), "mid"));
  const pid_t driver = driverAt(scratch, "mid");
  const std::string unseen = whyCallsUnseen(driver);
  if (!unseen.empty()) GTEST_SKIP() << unseen;
  if (readFile(scratch / "before.txt").find(" ixon ") == std::string::npos) {
    GTEST_SKIP() << "Ctrl-S does not hold this terminal's output (-ixon)";
  }
  screen.sendKeys("C-s");
  resume(scratch.path(), "mid");
  ASSERT_TRUE(waitUntil([&] { return writingStandardOutput(driver); }))
      << "the run does not wait on the held terminal";

  ASSERT_EQ(::kill(driver, SIGTERM), 0);

  EXPECT_TRUE(waitUntil([&] { return processEnded(driver); }))
      << "the run still waits on the held terminal";
  std::optional<termios> mode = screen.terminalMode();
  ASSERT_TRUE(mode);
  EXPECT_TRUE((mode->c_lflag & ECHO) && (mode->c_oflag & OPOST))
      << "the keyboard was not handed back";
  screen.sendKeys("C-q");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 128 + SIGTERM) << "the run did not die of the signal";
  EXPECT_EQ(readFile(scratch / "after.txt"), readFile(scratch / "before.txt"))
      << "the keyboard's settings differ from those before the run";
}

// In a shell with job control, since the stop of a job without one is discarded.
TEST(SignalsAtTheReturnPrompt, LeaveTheReportAndTheWait) {
  ScratchDirectory scratch;
  TmuxScreen screen(80, 25, "sh -i", scratch.path());
  screen.typeText(driverCommand("TESTPROG", {"clear", "hide", "title", "locate 5 1", "line echo",
                                             "wait ready", "fail 61"}) +
                  "\n");
  ASSERT_TRUE(waitUntilReached(scratch.path(), "ready"));
  const pid_t driver = driverAt(scratch, "ready");
  resume(scratch.path(), "ready");
  ASSERT_TRUE(screen.waitForText(std::string(testing_support::kReturnPrompt)));
  ASSERT_NO_FATAL_FAILURE(frame_testing::awaitKeyWait(scratch.path()));
  if (IsSkipped()) return;

  ASSERT_EQ(::kill(driver, SIGTSTP), 0);
  ASSERT_TRUE(waitUntil([&] { return processState(driver) == 'T'; }));
  std::optional<termios> stopped = screen.terminalMode();
  ASSERT_TRUE(stopped);
  EXPECT_TRUE((stopped->c_lflag & ICANON) && (stopped->c_lflag & ECHO))
      << "the keyboard was not handed back";
  ASSERT_TRUE(screen.resize(100, 30));

  screen.typeText("fg\n");
  // The prompt waits for a key again, in single keys.
  ASSERT_NO_FATAL_FAILURE(frame_testing::awaitKeyWait(scratch.path()));
  std::optional<termios> again = screen.terminalMode();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->c_lflag & ICANON);
  EXPECT_NE(processState(driver), 0) << "the run has ended";
  screen.sendKeys("x");
  ASSERT_TRUE(waitUntil([&] { return processState(driver) == 0; }));
  EXPECT_TRUE(screen.waitForText("Disk full in module TESTPROG at address"));
  EXPECT_TRUE(screen.waitForText(std::string(testing_support::kReturnPrompt)));
  EXPECT_EQ(screen.format("#{scroll_region_upper} #{scroll_region_lower}"), "0 29");
}

}  // namespace
}  // namespace console_testing
