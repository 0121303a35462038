// A night's layout in a scratch directory: the board's log in board/, the
// day directory days/, and caller-log-split run on them as a child process.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch.h"

namespace nightly_tests {

inline constexpr const char* kStateName = ".caller-log-split.state";
inline constexpr const char* kLockName = ".caller-log-split.lock";

struct Night {
  testing_support::ScratchDirectory scratch;
  std::filesystem::path board = scratch / "board";
  std::filesystem::path log = board / "CALLER";
  std::filesystem::path days = scratch / "days";

  Night();

  // caller-log-split with the words before LOG DAYDIR, and NAME=value settings.
  testing_support::ChildResult split(const std::vector<std::string>& words = {"--settle=0"},
                                     const std::vector<std::string>& environment = {}) const;

  // The command of a split with --settle=0 through that DIURNIX, for a run
  // that the test starts itself (in the background).
  std::vector<std::string> splitCommand(const std::string& diurnix = DIURNIX_PATH) const;

  // The day files: what DIURNIX wrote in DAYDIR (not the state, lock or staging).
  testing_support::Files dayFiles() const;

  // The offset of the state file ("offset N"), or -1 without one.
  long splitOffset() const;
};

// Whether the day files are those expected, told in names, sizes and the
// first byte that differs (the files themselves can be megabytes).
testing::AssertionResult sameDayFiles(const testing_support::Files& actual,
                                      const testing_support::Files& expected);

// An entry of a directory as lstat finds it, with the bytes of an ordinary
// file: what a run that changes nothing leaves as it was, its times too.
struct EntrySeen {
  struct stat status {};
  std::string bytes;
};
// Every entry of a directory by name, and the directory itself as ".".
using DirectorySeen = std::map<std::string, EntrySeen>;
DirectorySeen seen(const std::filesystem::path& directory);

// Whether nothing changed since before: no entry came or went, none has
// other bytes, another kind, inode, size, owner or time of change (of its
// bytes or of the entry). Told by name.
testing::AssertionResult sameEntries(const DirectorySeen& now, const DirectorySeen& before);

// The day files that a split of the whole log leaves: every entry once.
testing_support::Files expectedDayFiles(const std::string& log);

// How long a whole split of the log takes here, in a night of its own, and
// the day files it left; only to spread moments of a run over its life,
// never to judge it.
struct TimedSplit {
  std::chrono::microseconds time{};
  testing_support::Files dayFiles;
  int exitStatus = -1;
};
TimedSplit timeASplit(const std::string& log);

// The offset of the log's last separator record.
std::size_t lastSeparator(const std::string& log);

// An entry of the date: its separator, its date record and records after
// them, records in all.
std::string entry(const std::string& date, int records = 3);

// A log of entries of a few records, on a few dates, without preamble.
std::string smallLog(int entries, std::uint64_t seed = 1);

// The program under test.
std::string splitProgram();

}  // namespace nightly_tests
