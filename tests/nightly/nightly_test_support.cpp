#include "nightly_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "caller_log_generator.h"
#include "split_model.h"

namespace nightly_tests {

using testing_support::Files;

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
  return {"env", "DIURNIX=" + diurnix, splitProgram(), "--settle=0", log.string(), days.string()};
}

Files Night::dayFiles() const {
  Files files = testing_support::filesIn(days);
  for (auto it = files.begin(); it != files.end();) {
    it = it->first.starts_with(".caller-log-split.") ? files.erase(it) : std::next(it);
  }
  return files;
}

long Night::splitOffset() const {
  std::ifstream in(days / kStateName);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("offset ")) return std::stol(line.substr(7));
  }
  return -1;
}

testing::AssertionResult sameDayFiles(const Files& actual, const Files& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::ostringstream told;
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      told << name << " missing; ";
    } else if (found->second != bytes) {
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

std::size_t lastSeparator(const std::string& log) {
  for (std::size_t at = log.size() / 64 * 64; at > 0;) {
    at -= 64;
    if (log.compare(at, 5, "*****") == 0) return at;
  }
  return std::string::npos;
}

std::string entry(const std::string& date, int records) {
  std::vector<std::string> texts{"*************** node 1", date + " (10:42) caller"};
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
