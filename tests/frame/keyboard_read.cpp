/*
 * Scans /proc for the driver's process by name and working directory, then polls that process
 * until it is seen waiting for a key.
 */
#include "keyboard_read.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

#include "process_watch.h"
#include "waiting.h"

namespace frame_testing {
namespace {

// The console_driver whose current directory is the one given.
std::optional<pid_t> driverIn(const std::filesystem::path& directory) {
  std::error_code error;
  // The cwd links in /proc hold resolved paths, so a directory reached through a symbolic link
  // would never match unresolved.
  const std::filesystem::path wanted = std::filesystem::canonical(directory, error);
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream command(process.path() / "comm");
    std::string name;
    // The kernel cuts comm to 15 characters; this name has 14, so it compares whole.
    if (!std::getline(command, name) || name != "console_driver") continue;
    if (std::filesystem::read_symlink(process.path() / "cwd", error) != wanted) continue;
    try {
      return std::stoi(process.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
  }
  return std::nullopt;
}

}  // namespace

// The assertions and the skip return from this function only; a caller must check for both before
// going on.
void awaitKeyWait(const std::filesystem::path& directory) {
  std::optional<pid_t> driver;
  ASSERT_TRUE(testing_support::waitUntil([&] {
    return (driver = driverIn(directory)).has_value();
  })) << "no console_driver runs in "
      << directory;
  const std::string unseen = testing_support::whyCallsUnseen(*driver);
  if (!unseen.empty()) GTEST_SKIP() << unseen;
  // The pause before the wait polls no handle; the wait polls the keyboard.
  ASSERT_TRUE(testing_support::waitUntil([&] { return testing_support::waitingForKey(*driver); }))
      << "the run never waited for a key";
}

}  // namespace frame_testing
