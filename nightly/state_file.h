// The state file, DAYDIR/.caller-log-split.state (log_state.h has its lines),
// and its only writer: it is read once at the run's start and replaced whole
// (durable_file.h) each time the run's state changes, never when it has not.
#pragma once

#include <string>

#include "log_state.h"
#include "report.h"

class StateFile {
 public:
  StateFile(std::string directory, std::string path, std::string directoryName);

  // Reads the file; a missing one is a fresh state. A file that cannot be
  // read, or that holds a line this program does not write, stops the run.
  Outcome load(LogState& state);

  // Whether load found a file.
  bool present() const { return present_; }

  // Writes the state when it differs from what the file holds. consequence:
  // what a failure means for the split, for its line.
  Outcome save(const LogState& state, const std::string& consequence);

  const std::string& path() const { return path_; }

 private:
  std::string directory_, path_, directoryName_;
  std::string written_;  // the file's text as it stands
  bool present_ = false;
};
