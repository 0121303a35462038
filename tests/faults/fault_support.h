// Helpers of the fault tests: the collector as a command, the records of
// named entries, the line of a run refused by the directory's lock, and a
// split cut short between two records.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_texts.h"
#include "scratch.h"

namespace fault_tests {

using testing_support::Files;

// The clock of the collector's runs, and the oldest and a later date of its window.
using testing_support::kDecember13;
inline constexpr const char* kWindowOldest = "12-06-88";
inline constexpr const char* kWindowThird = "12-08-88";

using testing_support::kDiskFull;
using testing_support::kPathFileAccessError;
using testing_support::kPathNotFound;
using testing_support::kPermissionDenied;

// The command that runs HEBDOMAX with its clock at kDecember13.
std::vector<std::string> collectorAtDecember13();

// The texts of one entry: its separator, its date record (beginning with
// the date key) and further records "<name> <n>", n from 1.
std::vector<std::string> entry(const std::string& name, const std::string& date, int further);

// Joins lists of record texts.
std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts);

// The line on standard error of a run refused because another run holds the
// directory's lock.
std::string lockRefusal(const std::string& program, const std::filesystem::path& directory);

// What JOURNAL_STREAM tells a run: the device and inode numbers of its
// standard error, as systemd names the journal's stream; those of another
// file; or nothing.
enum class JournalStream { kStandardError, kAnotherFile, kUnset };

// The command, run with JOURNAL_STREAM so.
std::vector<std::string> withJournalStream(JournalStream stream,
                                           const std::vector<std::string>& command);

// Expects the split of log in work cut between two records: CALLER as it
// was, every day file a whole-record beginning of what the complete split
// gives it, something written and the split not complete.
void expectSplitCutBetweenRecords(const std::filesystem::path& work, const std::string& log);

}  // namespace fault_tests
