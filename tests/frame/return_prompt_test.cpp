// The failure path at a terminal (tmux panes of 80 x 25): the report, a blank
// line and the return prompt; the wait for one key typed after the prompt
// appeared; the break key; and what the screen holds afterwards.
#include <gtest/gtest.h>

#include <thread>

#include "console.h"
#include "console_script.h"
#include "keyboard_read.h"
#include "program_frame.h"
#include "program_texts.h"
#include "scratch.h"
#include "terminal_run.h"

namespace {

using testing_support::kReturnPrompt;

using console_script::modelAfter;
using console_script::shownRows;
using console_testing::awaitRows;
using console_testing::driverCommand;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::TmuxScreen;

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The report line as the pane shows it, with the address the driver announced.
std::string reportRow(const ScratchDirectory& scratch, const std::string& start) {
  std::string announced = readFile(scratch / "address.txt");
  return start + " at address " + announced.substr(std::string("address ").size(), 9);
}

std::vector<std::string> shown(const std::vector<std::string>& steps) {
  return shownRows(modelAfter(steps), kRows, kColumns);
}

TEST(ReturnPrompt, WaitsForOneKeyTypedAfterItAppeared) {
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {"clear",        "hide",        "title",
                                          "locate 2 3",   "print Frame", "locate 5 1",
                                          "line Working", "typed 4",     "fail 64"};
  TmuxScreen screen(kColumns, kRows, driverCommand("DIURNIX", steps) + " 2> address.txt",
                    scratch.path());
  // Keys typed during the run, before the prompt, are thrown away: the run
  // fails once they wait on its standard input.
  const std::vector<std::string> running = shown(console_testing::stepsBefore(steps, "typed 4"));
  ASSERT_EQ(awaitRows(screen, running), running);
  screen.sendKeys("a b c Enter");
  ASSERT_TRUE(screen.waitForText(std::string(kReturnPrompt)));

  // From (6, 1): a blank row 6, the report on row 7, a blank row 8, the prompt.
  std::vector<std::string> expected = shown(steps);
  expected[6] = reportRow(scratch, "Bad file name in module DIURNIX ");
  expected[8] = kReturnPrompt;
  EXPECT_EQ(awaitRows(screen, expected), expected);

  ASSERT_NO_FATAL_FAILURE(frame_testing::awaitKeyWait(scratch.path()));
  if (IsSkipped()) return;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the wait itself is the behaviour
  EXPECT_FALSE(screen.ended());

  screen.sendKeys("x");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 64);
  EXPECT_EQ(screen.rows(), expected);  // the key is not echoed; the screen stays
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ReturnPrompt, BlanksTheScreenAfterTheKeyWhenColourWasSwitchedOff) {
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {
      "mode 0 0 0",      "hide",       "clear",           "title",  "locate 2 3",
      "print Collector", "locate 6 1", "line Collecting", "fail 75"};
  TmuxScreen screen(kColumns, kRows, driverCommand("HEBDOMAX", steps) + " 2> address.txt",
                    scratch.path());
  ASSERT_TRUE(screen.waitForText(std::string(kReturnPrompt)));
  std::vector<std::string> expected = shown(steps);
  expected[7] = reportRow(scratch, "Path/File access error in module HEBDOMAX");
  expected[9] = kReturnPrompt;
  EXPECT_EQ(awaitRows(screen, expected), expected);

  ASSERT_NO_FATAL_FAILURE(frame_testing::awaitKeyWait(scratch.path()));
  if (IsSkipped()) return;
  screen.sendKeys("q");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 75);
  const std::vector<std::string> blank(kRows);
  EXPECT_EQ(awaitRows(screen, blank), blank);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ReturnPrompt, NotShownWithStandardInputRedirected) {
  // The window 5-24 is in use and the cursor on its bottom row: the report
  // scrolls the whole screen, title box included.
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {"clear",       "hide",        "title",
                                          "locate 2 3",  "print Split", "locate 5 1",
                                          "window 5 24", "lines 1 30",  "fail 64"};
  TmuxScreen screen(kColumns, kRows,
                    driverCommand("DIURNIX", steps) + " < /dev/null 2> address.txt",
                    scratch.path());
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 64);

  const std::vector<std::string> before = shown(steps);
  ASSERT_EQ(modelAfter(steps).cursorRow(), 24);
  std::vector<std::string> expected(before.begin() + 1, before.end());  // row 1 scrolled away
  expected[23] = reportRow(scratch, "Bad file name in module DIURNIX ");
  expected.push_back("");
  EXPECT_EQ(awaitRows(screen, expected), expected);
}

TEST(ReturnPrompt, NotShownWithStandardOutputRedirected) {
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {"line text", "fail 64"};
  TmuxScreen screen(kColumns, kRows, driverCommand("DIURNIX", steps) + " > out.txt 2> address.txt",
                    scratch.path());
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 64);
  EXPECT_EQ(readFile(scratch / "out.txt"),
            "text\r\n\r\n" + reportRow(scratch, "Bad file name in module DIURNIX ") + "\r\n");
}

TEST(BreakKey, DoesNotEndTheRunNorShowOnTheScreen) {
  ScratchDirectory scratch;
  const std::vector<std::string> steps = {"clear",      "hide",        "title",
                                          "locate 5 1", "window 5 24", "lines 1 5",
                                          "typed 2",    "lines 6 30",  "end"};
  // The keyboard's mode after the run, to show that the run handed it back.
  TmuxScreen screen(
      kColumns, kRows,
      driverCommand("DIURNIX", steps) + "; status=$?; stty -a > stty.txt; (exit $status)",
      scratch.path());
  const std::vector<std::string> running = shown(console_testing::stepsBefore(steps, "typed 2"));
  ASSERT_EQ(awaitRows(screen, running), running);
  // The run goes on once "a" and the line end wait on its standard input.
  screen.sendKeys("C-c a C-c Enter");
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  const std::vector<std::string> expected = shown(steps);
  EXPECT_EQ(awaitRows(screen, expected), expected);

  const std::string mode = readFile(scratch / "stty.txt");
  EXPECT_NE(mode.find(" echo "), std::string::npos) << mode;
  EXPECT_NE(mode.find(" -noflsh "), std::string::npos) << mode;
}

}  // namespace
