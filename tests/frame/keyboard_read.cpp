#include "keyboard_read.h"

#include <sys/syscall.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace frame_testing {
namespace {

struct SystemCall {
  long number = -1;
  std::string secondArgument;
};

// The system call that the driver of the directory is in, or nullopt when no
// such driver shows one.
std::optional<SystemCall> driverSystemCall(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(directory, error);
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream command(process.path() / "comm");
    std::string name;
    if (!std::getline(command, name) || name != "console_driver") continue;
    if (std::filesystem::read_symlink(process.path() / "cwd", error) != wanted) continue;
    std::ifstream call(process.path() / "syscall");
    SystemCall seen;
    std::string first;
    if (call >> seen.number >> first >> seen.secondArgument) return seen;
  }
  return std::nullopt;
}

}  // namespace

bool waitUntilReadingKeyboard(const std::filesystem::path& directory,
                              std::chrono::milliseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // The wait for the key polls the keyboard alone; the pause before it
    // polls nothing.
    const std::optional<SystemCall> call = driverSystemCall(directory);
    if (call && call->number == SYS_ppoll && call->secondArgument == "0x1") return true;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!call && waited > std::chrono::seconds(1)) return true;
    if (waited > timeout) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace frame_testing
