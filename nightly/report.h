// What caller-log-split says: one line on standard error for each failure
// and each thing a sysop must know, "caller-log-split: FILE: what happened;
// what to do", with the bytes of a name that could move a terminal's cursor
// shown as \xNN; where standard error is the journal, each line carries its
// priority. A step that cannot go on returns a Refusal, and the run's end
// says it.
#pragma once

#include <optional>
#include <string>

#include "journal.h"

// Exit statuses of caller-log-split; 6 to 76 are also DIURNIX's own failure codes.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusOwnFiles = 1;
inline constexpr int kStatusLayout = 2;
inline constexpr int kStatusRunning = 3;
inline constexpr int kStatusLogUnreadable = 4;
inline constexpr int kStatusEntryTooLong = 5;
inline constexpr int kStatusOutOfMemory = 7;  // DIURNIX's own code for it too
inline constexpr int kStatusLogMissing = 8;
inline constexpr int kStatusSetAside = 9;
inline constexpr int kStatusDirectoryLocked = 70;  // DIURNIX's own code for its lock

// The priorities of the lines, as the journal ranks them.
using Priority = journal::Priority;

// Why a run stops: its status, the file or directory concerned as a person
// names it, what happened, and what to do.
struct Refusal {
  int status = kStatusOwnFiles;
  std::string file;
  std::string what;
  std::string todo;
};

// A step's outcome: nothing, or why the run stops there.
using Outcome = std::optional<Refusal>;

// The line of a refusal, at the priority of an error.
void report(const Refusal& refusal);

// A line of what is told though nothing failed.
void tell(Priority priority, const std::string& file, const std::string& what,
          const std::string& todo = {});

// The platform's words for an errno value, in small letters as a line goes on.
std::string reason(int error);

// What a refused call was to do with a file: read one of the board's, or
// read or write (or make) one of the run's own in DAYDIR.
enum class Use { kReadTheBoards, kReadOurs, kWriteOurs };

// What to do about a refused call on a file, by the cause: the errno value,
// and what the call was to do. directory is the one the file lies in, as a
// person names it.
std::string adviceFor(int error, Use use, const std::string& file, const std::string& directory);

// The refusal of a call on a file of the run's: "FILE: DOING: reason; advice
// for the cause; consequence", with status 1.
Refusal fileRefusal(const std::string& file, const std::string& doing, int error, Use use,
                    const std::string& directory, const std::string& consequence);
