/*
 * Runs the split program as a child process in a scratch directory, reads back what it left there,
 * and compares that with what a model of the split gives for the same log. A test writes the log
 * of a Night, runs the split, then hands the collected day files and the modelled ones to a
 * comparison that returns a gtest result naming each difference. Directory snapshots taken before
 * and after a run serve the tests in which nothing may change. Logs are handled throughout as
 * records of 64 bytes, an entry beginning at a record that starts with five asterisks.
 */
#include "nightly_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "caller_log_generator.h"
#include "split_model.h"

namespace nightly_tests {

using testing_support::Files;

// Makes the directories only: the log does not exist until the test writes it.
Night::Night() {
  std::filesystem::create_directories(board);
  std::filesystem::create_directories(days);
}

testing_support::ChildResult Night::split(const std::vector<std::string>& words,
                                          const std::vector<std::string>& environment) const {
  std::vector<std::string> command{splitProgram()};
  command.insert(command.end(), words.begin(), words.end());
  command.push_back(log.string());
  command.push_back(days.string());
  testing_support::ChildOptions options;
  options.directory = scratch.path();
  // The real DIURNIX unless the test names another.
  options.environment = {std::string("DIURNIX=") + DIURNIX_PATH};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return testing_support::runChild(command, options);
}

std::vector<std::string> Night::splitCommand(const std::string& diurnix) const {
  // The setting travels in the command itself, through env, so whoever starts it need not pass an
  // environment.
  return {"env", "DIURNIX=" + diurnix, splitProgram(), "--settle=0", log.string(), days.string()};
}

Files Night::dayFiles() const {
  Files files = testing_support::filesIn(days);
  for (auto it = files.begin(); it != files.end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns. A
    // week file stays in the result.
    it = it->first.starts_with(".caller-log-split.") ? files.erase(it) : std::next(it);
  }
  return files;
}

long Night::splitOffset() const {
  std::ifstream in(days / kStateName);
  for (std::string line; std::getline(in, line);) {
    // The first such line counts: "offset 128" gives 128. A state file without one gives -1 too,
    // and stol throws if no number follows.
    if (line.starts_with("offset ")) return std::stol(line.substr(7));
  }
  return -1;
}

DirectorySeen seen(const std::filesystem::path& directory) {
  DirectorySeen entries;
  auto look = [&](const std::string& name, const std::filesystem::path& path) {
    EntrySeen& entry = entries[name];
    // The failure does not end the test; the entry stays in the map with its status zeroed, so no
    // bytes are read for it.
    if (::lstat(path.c_str(), &entry.status) != 0) ADD_FAILURE() << "cannot look at " << path;
    // Only ordinary files are read: opening a FIFO could block, and a link would give the bytes of
    // its target.
    if (S_ISREG(entry.status.st_mode)) entry.bytes = testing_support::readFile(path);
  };
  look(".", directory);
  for (const std::string& name : testing_support::namesIn(directory)) look(name, directory / name);
  return entries;
}

testing::AssertionResult sameEntries(const DirectorySeen& now, const DirectorySeen& before) {
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  std::ostringstream told;
  for (const auto& [name, was] : before) {
    auto found = now.find(name);
    if (found == now.end()) {
      told << name << " gone; ";
      continue;
    }
    const struct stat &a = found->second.status, &b = was.status;
    // The access time is left out, since seen() reads the files itself and may move it. For "."
    // the times also tell of a file made and removed in between.
    if (a.st_ino != b.st_ino || a.st_mode != b.st_mode || a.st_size != b.st_size ||
        a.st_uid != b.st_uid || a.st_gid != b.st_gid || !same(a.st_mtim, b.st_mtim) ||
        !same(a.st_ctim, b.st_ctim) || found->second.bytes != was.bytes) {
      told << name << " changed; ";
    }
  }
  for (const auto& [name, entry] : now) {
    if (!before.contains(name)) told << name << " made; ";
  }
  if (told.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << told.str();
}

testing::AssertionResult sameDayFiles(const Files& actual, const Files& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::ostringstream told;
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      told << name << " missing; ";
    } else if (found->second != bytes) {
      // Where one file is the beginning of the other, this ends at the shorter size: 128 bytes
      // against 192 differ at byte 128.
      std::size_t at = 0;
      while (at < bytes.size() && at < found->second.size() && bytes[at] == found->second[at]) ++at;
      told << name << " holds " << found->second.size() << " bytes, not " << bytes.size()
           << ", first difference at byte " << at << "; ";
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) told << name << " not expected (" << bytes.size() << " bytes); ";
  }
  return testing::AssertionFailure() << told.str();
}

Files expectedDayFiles(const std::string& log) {
  // One split holds at most 32767 records: a longer log is modelled in
  // pieces cut before separators, each piece's day files appended to those
  // of the pieces before.
  constexpr std::size_t kMaxPiece = 32767 * 64;
  Files files;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.size();
    if (end - start > kMaxPiece) {
      // Steps back from the limit, 2097088 bytes on, by whole records, so start must lie on a
      // record boundary. The separator found opens the next piece. Reaching start means there is
      // no place to cut, and going on would loop forever.
      end = start + kMaxPiece;
      while (end > start && log.compare(end, 5, "*****") != 0) end -= 64;
      if (end == start) throw std::logic_error("an entry longer than one split");
    }
    for (const auto& [name, bytes] :
         testing_support::splitDayFiles(log.substr(start, end - start))) {
      files[name] += bytes;
    }
    start = end;
  }
  return files;
}

TimedSplit timeASplit(const std::string& log) {
  Night night;
  testing_support::writeFile(night.log, log);
  // The clock starts after the log is written and covers starting the child and waiting for its
  // end. The exit status is handed back unchecked, for the caller to judge.
  const auto started = std::chrono::steady_clock::now();
  const int status = night.split().exitStatus;
  const auto time = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  return {time, night.dayFiles(), status};
}

std::size_t lastSeparator(const std::string& log) {
  // Rounds down to whole records: with 200 bytes the first record looked at begins at 128. A log
  // without a separator gives npos.
  for (std::size_t at = log.size() / 64 * 64; at > 0;) {
    at -= 64;
    if (log.compare(at, 5, "*****") == 0) return at;
  }
  return std::string::npos;
}

std::string entry(const std::string& date, int records) {
  std::vector<std::string> texts{"*************** node 1", date + " (10:42) caller"};
  // Counts from 2 because two records are already there: 3 adds only "record 2", and anything
  // below 2 still gives two records.
  for (int i = 2; i < records; ++i) texts.push_back("record " + std::to_string(i));
  return testing_support::logRecords(texts);
}

std::string smallLog(int entries, std::uint64_t seed) {
  caller_log::LogOptions options;
  options.seed = seed;
  options.entries = entries;
  options.preamble = 0;
  return caller_log::makeCallerLog(options);
}

std::string splitProgram() {
  return CALLER_LOG_SPLIT_PATH;
}

}  // namespace nightly_tests
