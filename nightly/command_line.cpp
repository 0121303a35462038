/*
 * Reads the argument words in one pass from left to right and returns what was asked, printing
 * nothing itself. Options take effect as they are met, while other words are gathered and must
 * come to exactly two, LOG and then DAYDIR. The words must not include the program's own name,
 * which would count as an operand.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

// The default named here is set in Options::settleMinutes; the two must be changed together.
const char* const kUsage =
    "usage: caller-log-split [-v] [--settle=MINUTES] LOG DAYDIR\n"
    "       caller-log-split -h | --help | --version\n"
    "Splits the caller entries that the board added to LOG since the last run\n"
    "into the day files in DAYDIR, running DIURNIX there. LOG is only read.\n"
    "  -v, --verbose       say what was split\n"
    "  --settle=MINUTES    how long LOG must have been still before its last\n"
    "                      entry is taken (default 60)\n";

namespace {

constexpr std::string_view kSettle = "--settle=";
// A year of minutes: any longer stillness is a mistyped number.
constexpr long kMaxSettleMinutes = 366L * 24 * 60;

CommandLine wrong(std::string complaint) {
  return {Request::kWrong, {}, std::move(complaint)};
}

}  // namespace

CommandLine parseCommandLine(std::span<char* const> arguments) {
  CommandLine line;
  std::vector<std::string> operands;
  bool optionsEnd = false;
  for (std::string_view word : arguments) {
    // A lone "-" is an operand, and so is everything after "--", which lets a log named "-old" be
    // given.
    if (optionsEnd || word == "-" || !word.starts_with("-")) {
      operands.emplace_back(word);
    } else if (word == "--") {
      optionsEnd = true;
    } else if (word == "-h" || word == "--help") {
      // Returns at once, so mistakes in later words go unnoticed; a wrong option before this word
      // is reported instead.
      return {Request::kHelp, {}, {}};
    } else if (word == "--version") {
      return {Request::kVersion, {}, {}};
    } else if (word == "-v" || word == "--verbose") {
      line.options.verbose = true;
    } else if (word.starts_with(kSettle)) {
      std::string_view number = word.substr(kSettle.size());
      long minutes = -1;
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), minutes);
      // The number must fill the whole rest of the word: "90x" stops at the x and is refused, as
      // are an empty value, "-5" and anything above 527040.
      if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
          minutes < 0 || minutes > kMaxSettleMinutes) {
        return wrong(std::string(word) + ": not a number of minutes from 0 to " +
                     std::to_string(kMaxSettleMinutes));
      }
      line.options.settleMinutes = minutes;
    } else {
      return wrong(std::string(word) + ": no such option");
    }
  }
  if (operands.size() != 2) return wrong("LOG and DAYDIR expected");
  line.options.log = operands[0];
  line.options.dayDirectory = operands[1];
  // An empty word passes as an operand above, so it is caught only here.
  if (line.options.log.empty() || line.options.dayDirectory.empty()) {
    return wrong("LOG and DAYDIR must not be empty");
  }
  return line;
}
