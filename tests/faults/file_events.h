// The order in which a run closed its files and wrote its output, as the
// kernel saw it: one inotify queue watches the closes in the working
// directory and the writes to the output file (a regular file elsewhere).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fault_tests {

struct FileEvent {
  enum class Kind { kClosed, kOutputWritten };
  Kind kind;
  std::string name;  // the closed file's name; empty for the output
};

class FileEvents {
 public:
  FileEvents(const std::filesystem::path& directory, const std::filesystem::path& output);
  ~FileEvents();
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;

  // The events so far, oldest first; an overflowing queue fails the test.
  std::vector<FileEvent> take();

 private:
  int queue_ = -1;
  int outputWatch_ = -1;
};

// Whether the last close of closedFirst came before some output, and that
// output before the last close of closedAfter: the file was closed before
// the report was written, the other one after it.
testing::AssertionResult closedAroundOutput(const std::vector<FileEvent>& events,
                                            const std::string& closedFirst,
                                            const std::string& closedAfter);

}  // namespace fault_tests
