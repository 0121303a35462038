#include "keyboard_read.h"

#include <sys/syscall.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace frame_testing {
namespace {

// The system call that the driver of the directory is in: its number, or
// nullopt when no such driver shows one.
std::optional<long> driverSystemCall(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(directory, error);
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream command(process.path() / "comm");
    std::string name;
    if (!std::getline(command, name) || name != "console_driver") continue;
    if (std::filesystem::read_symlink(process.path() / "cwd", error) != wanted) continue;
    std::ifstream call(process.path() / "syscall");
    long number = -1;
    if (call >> number) return number;
  }
  return std::nullopt;
}

}  // namespace

bool waitUntilReadingKeyboard(const std::filesystem::path& directory,
                              std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const std::optional<long> call = driverSystemCall(directory);
    if (call == SYS_read) return true;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!call && waited > std::chrono::seconds(1)) return true;
    if (waited > timeout) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace frame_testing
