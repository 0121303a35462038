// The argument checks of the console: each failing operation ends the run
// through the failure path with code 5, "Illegal function call", reporting
// the place that called the operation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "bare_run.h"
#include "console.h"
#include "console_script.h"
#include "program_frame.h"
#include "report_line.h"

namespace {

// Runs the operation in the death test's child, ended the bare way, with
// standard input from /dev/null (so no return prompt waits for a key) and the
// report, which goes to standard output, on standard error where the death
// test reads it.
void withReportOnStandardError(const std::function<void()>& operation) {
  const int nothing = ::open("/dev/null", O_RDONLY);
  ::dup2(nothing, STDIN_FILENO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  std::exit(testing_support::runBare(operation));
}

const std::string kIllegalFunctionCall =
    testing_support::reportPattern("Illegal function call", testing_support::kNoModule);

struct FailingCase {
  const char* name;
  std::vector<std::string> before;
  std::string failing;
};

TEST(ConsoleChecksDeathTest, EndTheRunWithCode5) {
  const std::vector<FailingCase> cases = {
      {"row 0", {}, "locate 0 1"},
      {"row 26", {}, "locate 26 1"},
      {"column 0", {}, "locate 3 0"},
      {"column 81", {}, "locate 3 81"},
      {"row above the window", {"window 5 24"}, "locate 1 1"},
      {"row below a window that ends early", {"window 5 20"}, "locate 22 1"},
      {"title box under a window from row 5", {"window 5 24"}, "title"},
      {"window top 0", {}, "window 0 5"},
      {"window top above its bottom", {}, "window 6 5"},
      {"window bottom 26", {}, "window 5 26"},
      {"text mode 1", {}, "mode 1 0 0"},
  };
  for (const FailingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Console model = console_script::modelAfter(c.before);
    EXPECT_EXIT(withReportOnStandardError([&] { console_script::perform(model, c.failing); }),
                testing::ExitedWithCode(5), kIllegalFunctionCall);
  }
}

TEST(ConsoleChecks, AcceptTheEdgesOfTheirRanges) {
  Console model;
  for (const char* step : {"locate 25 1", "locate 1 80", "window 25 25", "window 1 25",
                           "locate 25 80", "window 3 3", "mode 0 1 0"}) {
    SCOPED_TRACE(step);
    console_script::perform(model, step);
  }
  EXPECT_EQ(model.windowTop(), 3);
  EXPECT_EQ(model.cursorRow(), 3);
}

TEST(ConsoleChecksDeathTest, ReportTheAddressOfTheCaller) {
  Console model;
  model.setScrollWindow(5, 24);
  // The call and the expected place stand on one line.
  // clang-format off
  const std::string address = reportAddress(CallSite::current()); auto call = [&] { model.locate(1, 1); };
  // clang-format on
  EXPECT_EXIT(withReportOnStandardError(call), testing::ExitedWithCode(5),
              "at address " + address + "\r\n");
}

}  // namespace
