/*
 * Starts the console driver and keeps a test in step with it through files in the driver's
 * directory. At a pause the driver creates NAME.reached; the test then compares the screen and
 * creates NAME to let it go on.
 */
#include "terminal_run.h"

#include <fstream>

namespace console_testing {

std::vector<std::string> driverArguments(const std::string& module,
                                         const std::vector<std::string>& steps) {
  std::vector<std::string> command = {CONSOLE_DRIVER_PATH, module};
  command.insert(command.end(), steps.begin(), steps.end());
  return command;
}

std::string driverCommand(const std::string& module, const std::vector<std::string>& steps) {
  std::string command;
  for (const std::string& word : driverArguments(module, steps)) {
    if (!command.empty()) command += ' ';
    // Steps hold blanks and backslashes, so each word is quoted to reach the driver as one
    // argument.
    command += testing_support::shellQuote(word);
  }
  return command;
}

std::vector<std::string> stepsBefore(const std::vector<std::string>& steps,
                                     const std::string& pause) {
  std::vector<std::string> before;
  for (const std::string& step : steps) {
    // The whole step must match. If none does, all the steps are returned.
    if (step == pause) break;
    before.push_back(step);
  }
  return before;
}

bool waitUntilReached(const std::filesystem::path& directory, const std::string& name,
                      std::chrono::milliseconds timeout) {
  return testing_support::waitUntil(
      [&] { return std::filesystem::exists(directory / (name + ".reached")); }, timeout);
}

void resume(const std::filesystem::path& directory, const std::string& name) {
  // The driver looks only for the file's existence, not at its content.
  std::ofstream(directory / name).put('\n');
}

std::vector<std::string> awaitRows(const testing_support::TmuxScreen& screen,
                                   const std::vector<std::string>& expected,
                                   std::chrono::milliseconds timeout) {
  std::vector<std::string> rows;
  testing_support::waitUntil(
      [&] {
        // Kept outside the lambda, so that after a timeout the caller still gets the last
        // differing rows to report.
        rows = screen.rows();
        return rows == expected;
      },
      timeout);
  return rows;
}

}  // namespace console_testing
