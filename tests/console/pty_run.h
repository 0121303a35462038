// A program on a pseudo-terminal that the test itself holds, instead of a
// terminal emulator: its size and environment set by the test, every byte
// that it writes kept in order, for an emulator in the test process to read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "waiting.h"

namespace console_testing {

class PtyRun {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts the command (its path first) in the directory, on a terminal of
  // columns x rows, with the variables set on top of the test's environment.
  PtyRun(const std::vector<std::string>& command, int columns, int rows,
         const Environment& environment, const std::filesystem::path& directory);
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Reads until the console driver has reached "wait NAME" and everything that
  // it wrote before has arrived; false on timeout.
  bool readUntilPaused(const std::string& name,
                       std::chrono::milliseconds timeout = testing_support::kPatience);
  // Reads until the program has ended and its terminal is closed; false on timeout.
  bool readUntilEnd(std::chrono::milliseconds timeout = testing_support::kPatience);
  int exitStatus() const { return exitStatus_; }  // valid after readUntilEnd

  // Every byte that the program has written so far.
  const std::string& output() const { return output_; }

 private:
  enum class Read { kSome, kNothingYet, kClosed };
  Read readAvailable(int waitMilliseconds);

  int master_ = -1;
  std::string terminalName_;
  pid_t child_ = -1;
  int exitStatus_ = -1;
  std::filesystem::path directory_;
  std::string output_;
};

}  // namespace console_testing
