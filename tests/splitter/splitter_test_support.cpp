#include "splitter_test_support.h"

#include "scratch.h"

namespace splitter_tests {

namespace fs = std::filesystem;

testing_support::ChildResult runDiurnix(const fs::path& directory,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> command{DIURNIX_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing_support::runIn(directory, command);
}

std::string logRecords(const std::vector<std::string>& texts, std::string_view terminator) {
  std::string log;
  for (const std::string& text : texts) log += testing_support::logRecord(text, terminator);
  return log;
}

std::string dayRecords(const std::vector<std::string>& texts) {
  return logRecords(texts, "\r\n");
}

SplitResult modelSplit(const std::string& log, std::map<std::string, std::string> dayFiles) {
  SplitResult result{std::move(dayFiles), 0};
  result.files["CALLER"] = log;
  const std::size_t count = log.size() / 64;
  if (count > 32767) return {result.files, 6};
  auto text = [&](std::size_t n) { return log.substr(n * 64, 62); };
  auto isSeparator = [&](std::size_t n) { return log.compare(n * 64, 5, "*****") == 0; };

  std::size_t n = 0;
  while (n < count && !isSeparator(n)) ++n;
  while (n < count) {
    const std::string separator = text(n++);
    if (n == count) break;
    const std::string date = text(n++);
    std::string name = date.substr(0, 8);
    if (name.find_first_of("/\\*?") != std::string::npos) return {result.files, 64};
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    std::string& day = result.files[name];
    day.resize(day.size() / 64 * 64);  // a trailing piece is overwritten
    day += separator + "\r\n" + date + "\r\n";
    for (; n < count && !isSeparator(n); ++n) day += text(n) + "\r\n";
  }
  return result;
}

}  // namespace splitter_tests
