/*
 * Builds the commands, record texts and expected error line that fault tests feed to or compare
 * with a run, and checks what an interrupted split left behind. Record texts go from entry through
 * joined to the caller, which turns them into log bytes. The builders share no state, while the
 * split check reports through gtest's assertions.
 */
#include "fault_support.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fake_clock.h"
#include "split_model.h"

namespace fault_tests {

namespace fs = std::filesystem;

std::vector<std::string> collectorAtDecember13() {
  return testing_support::atClock(kDecember13, {HEBDOMAX_PATH});
}

std::vector<std::string> entry(const std::string& name, const std::string& date, int further) {
  // The separator and date record come before the numbered texts, so further = 8 gives ten texts,
  // and text 38 of a long entry is "<name> 36".
  std::vector<std::string> texts{"***** " + name, date + " " + name};
  for (int n = 1; n <= further; ++n) texts.push_back(name + " " + std::to_string(n));
  return texts;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string lockRefusal(const std::string& program, const fs::path& directory) {
  // canonical needs an existing directory and resolves symbolic links, so the expected line holds
  // the real path.
  return program + ": " + fs::canonical(directory).string() +
         ": another run holds this directory's lock (Permission denied, code 70)\n";
}

std::vector<std::string> withJournalStream(JournalStream stream,
                                           const std::vector<std::string>& command) {
  std::string script = "exec env -u JOURNAL_STREAM \"$@\"";
  if (stream != JournalStream::kUnset) {
    const char* file = stream == JournalStream::kStandardError ? "/proc/self/fd/2" : "/dev/null";
    // stat inherits the shell's standard error, as only its standard output is captured, and -L
    // follows the descriptor's link to the open file itself.
    script = std::string("export JOURNAL_STREAM=\"$(stat -L -c %d:%i ") + file + ")\"; exec \"$@\"";
  }
  // The last "sh" becomes $0; without it, "$@" would lose the command's first word.
  std::vector<std::string> wrapped = {"sh", "-c", script, "sh"};
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

void expectSplitCutBetweenRecords(const fs::path& work, const std::string& log) {
  const Files complete = testing_support::splitDayFiles(log);
  Files files = testing_support::filesIn(work);
  ASSERT_TRUE(files.contains("CALLER"));
  EXPECT_TRUE(files.at("CALLER") == log) << "CALLER changed";
  // CALLER is the split's input, not one of its day files, so the loop below would reject it.
  files.erase("CALLER");
  std::size_t written = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(complete.contains(name)) << "a file that the split does not make";
    EXPECT_EQ(bytes.size() % 64, 0u) << "a record was left half-written";
    EXPECT_TRUE(complete.at(name).starts_with(bytes)) << "records that the log does not hold";
    written += bytes.size();
  }
  const std::size_t all =
      std::accumulate(complete.begin(), complete.end(), std::size_t{0},
                      [](std::size_t sum, const auto& day) { return sum + day.second.size(); });
  EXPECT_GT(written, 0u) << "the run was stopped before its first record";
  // Each file is a prefix of its complete form, so equal totals would mean a finished split.
  EXPECT_LT(written, all) << "the run had ended before the signal";
}

}  // namespace fault_tests
