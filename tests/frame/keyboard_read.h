// Watching a run at the return prompt from outside: whether the
// console_driver of a directory is blocked reading its keyboard, which it
// does only after the prompt's pause and the discarding of typed keys.
#pragma once

#include <chrono>
#include <filesystem>

namespace frame_testing {

// Waits until the console_driver whose current directory is the one given
// sits in a read of its keyboard; false on timeout. Where the system does not
// show a process's system call, it waits a second, well past the pause.
bool waitUntilReadingKeyboard(const std::filesystem::path& directory,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace frame_testing
