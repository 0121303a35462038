// The values of one run of caller-log-split, shared by its steps, and the
// one way a step ends the run: its status, with its line already said.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "log_state.h"

// Exit statuses of caller-log-split; 6 to 76 are DIURNIX's own failure codes.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusOwnFiles = 1;
inline constexpr int kStatusLayout = 2;
inline constexpr int kStatusRunning = 3;
inline constexpr int kStatusLogUnreadable = 4;
inline constexpr int kStatusEntryTooLong = 5;
inline constexpr int kStatusDirectoryLocked = 70;  // DIURNIX's own code for its lock

inline constexpr const char* kStagingName = "CALLER";

struct Run {
  Options options;
  std::string dayDirectory;  // as given, for the calls
  std::string statePath, lockPath, stagingPath;
  int lock = -1;  // the lock file's handle, held for the whole run
  LogState state;
  std::string savedState;  // the state as the file holds it
  std::string diurnix;
  std::int64_t logLength = 0;
  std::int64_t entries = 0, records = 0;
  std::vector<std::string> dayFilesTouched;
};

struct Stop {
  int status = 0;
};

// Writes the run's state when it differs from what the file holds.
std::optional<Stop> saveState(Run& run);

// Removes DAYDIR/CALLER when it is there, for good: the directory is forced
// to the storage after. 0 or the errno value.
int removeStaging(const Run& run);

std::span<const std::uint8_t> bytesOf(const std::string& text);
