#include "terminal_run.h"

#include <fstream>
#include <thread>

namespace console_testing {

std::string driverCommand(const std::string& module, const std::vector<std::string>& steps) {
  std::string command =
      testing_support::shellQuote(CONSOLE_DRIVER_PATH) + " " + testing_support::shellQuote(module);
  for (const std::string& step : steps) command += " " + testing_support::shellQuote(step);
  return command;
}

std::vector<std::string> stepsBefore(const std::vector<std::string>& steps,
                                     const std::string& pause) {
  std::vector<std::string> before;
  for (const std::string& step : steps) {
    if (step == pause) break;
    before.push_back(step);
  }
  return before;
}

bool waitUntilReached(const std::filesystem::path& directory, const std::string& name,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(directory / (name + ".reached"))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void resume(const std::filesystem::path& directory, const std::string& name) {
  std::ofstream(directory / name).put('\n');
}

std::vector<std::string> awaitRows(const testing_support::TmuxScreen& screen,
                                   const std::vector<std::string>& expected,
                                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> rows = screen.rows();
    if (rows == expected || std::chrono::steady_clock::now() > deadline) return rows;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace console_testing
