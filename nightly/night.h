// One run of caller-log-split: the values its steps share, from the command
// line to the summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_system.h"
#include "log_state.h"
#include "state_file.h"

struct Night {
  explicit Night(const Options& given);

  Options options;
  std::string dayDirectory;   // as given, for the calls
  std::string directoryName;  // as a person names it in a line
  std::string statePath, lockPath, stagingPath, setAsidePath;
  disk::Handle lock;  // the lock file's, held for the whole run
  StateFile stateFile;
  LogState state;  // as the run goes on
  std::string diurnix;
  bool logSynced = false;

  // What the run did.
  std::int64_t entries = 0, records = 0;
  std::vector<std::string> dayFilesTouched;
  std::int64_t piecesSetAside = 0;
};

// The path of a file in DAYDIR, for the calls.
std::string inDayDirectory(const Night& night, const std::string& name);
