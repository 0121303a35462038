/*
 * Turns the program's arguments into a CommandLine, or into a complaint in its place.
 * parseCommandLine goes through the words once, sorting options from operands, and checks the
 * operands against the request only after the last word, since options may stand before, between
 * or after them. Nothing is printed here: help, version and complaints go back as a Request for
 * the caller to act on.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>

const char* const kUsage =
    "usage: caller-log-split [-v] [-n] [--settle=MINUTES] LOG DAYDIR\n"
    "       caller-log-split --status [--settle=MINUTES] LOG DAYDIR\n"
    "       caller-log-split --put-back DAYDIR\n"
    "       caller-log-split -h | --help | --version\n"
    "Splits the caller entries that the board added to LOG since the last run\n"
    "into the day files in DAYDIR, running DIURNIX there. LOG is only read.\n"
    "  -v, --verbose       say what was split\n"
    "  -n, --dry-run       say what would be split now, and change nothing\n"
    "  --settle=MINUTES    how long LOG must have been still before its last\n"
    "                      entry is taken (default 60)\n"
    "  --status            say how far LOG is split and what waits\n"
    "  --put-back          only put right a split that was interrupted, so that\n"
    "                      the day files hold whole entries (before HEBDOMAX)\n";

const char* const kUsageLine =
    "usage: caller-log-split [-v] [-n] [--settle=MINUTES] LOG DAYDIR; "
    "caller-log-split --help for more";

namespace {

constexpr std::string_view kSettle = "--settle=";
// A year of minutes: any longer stillness is a mistyped number.
constexpr long kMaxSettleMinutes = 366L * 24 * 60;

// Options read so far are dropped, so a complaint never comes with half-filled ones.
CommandLine wrong(std::string complaint) {
  return {Request::kWrong, {}, std::move(complaint)};
}

}  // namespace

CommandLine parseCommandLine(std::span<char* const> arguments) {
  CommandLine line;
  std::vector<std::string> operands;
  bool optionsEnd = false;
  for (std::string_view word : arguments) {
    // Options and "--" are kept too, because commandAs in layout.cpp rebuilds the whole command
    // from these words.
    line.options.words.emplace_back(word);
    // A lone "-" is an operand, and so is every word after "--", which lets a LOG named "-old" be
    // given.
    if (optionsEnd || word == "-" || !word.starts_with("-")) {
      operands.emplace_back(word);
    } else if (word == "--") {
      optionsEnd = true;
    } else if (word == "-h" || word == "--help") {
      // Ends the parsing at once: a wrong word after it goes unseen, one before it has already
      // been refused.
      return {Request::kHelp, {}, {}};
    } else if (word == "--version") {
      return {Request::kVersion, {}, {}};
    } else if (word == "-v" || word == "--verbose") {
      line.options.verbose = true;
    } else if (word == "-n" || word == "--dry-run") {
      line.options.dryRun = true;
    } else if (word == "--status" || word == "--put-back") {
      const Request request = word == "--status" ? Request::kStatus : Request::kPutBack;
      // kRun means that neither was chosen yet, so the same request may be repeated, but two
      // different ones clash in either order.
      if (line.request != Request::kRun && line.request != request) {
        return wrong("--status and --put-back go alone");
      }
      line.request = request;
    } else if (word.starts_with(kSettle)) {
      std::string_view number = word.substr(kSettle.size());
      long minutes = -1;
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), minutes);
      // from_chars stops at the first character it cannot use, so the number must reach the word's
      // end: "90m" is refused, as are an empty number, "-5" and 527041, one above the limit.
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
  if (line.request == Request::kPutBack) {
    if (line.options.dryRun || line.options.verbose)
      return wrong("--put-back takes no other option");
    if (operands.size() != 1) return wrong("--put-back takes DAYDIR alone");
    line.options.dayDirectory = operands[0];
  } else {
    if (line.request == Request::kStatus && (line.options.dryRun || line.options.verbose)) {
      return wrong("--status takes no -v or -n");
    }
    if (operands.size() != 2) return wrong("LOG and DAYDIR expected");
    line.options.log = operands[0];
    line.options.dayDirectory = operands[1];
    // checkLayout takes an empty log path to mean --put-back, so an empty LOG must not get past
    // here.
    if (line.options.log.empty()) return wrong("LOG and DAYDIR must not be empty");
  }
  if (line.options.dayDirectory.empty()) return wrong("LOG and DAYDIR must not be empty");
  return line;
}
