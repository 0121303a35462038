// make_caller_log: writes a realistic caller log (see caller_log_generator.h)
// to a file, or to standard output for "-".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "caller_log_generator.h"

namespace {

// The defaults in brackets repeat those of LogOptions by hand, so change both together.
constexpr const char* kUsage =
    "usage: make_caller_log [options] OUTPUT\n"
    "  --seed N              random seed (1)\n"
    "  --entries N           caller entries (40)\n"
    "  --first-date MM-DD-YY date of the first entries (12-13-88)\n"
    "  --dates N             days the entries are spread over (5)\n"
    "  --preamble N          records before the first separator (3)\n"
    "  --junk PERCENT        share of further records given random bytes (0)\n"
    "  --odd-terminators PERCENT  share of records not ended by CR LF (0)\n"
    "  --partial BYTES       an incomplete record of 1 to 63 bytes at the end (0)\n"
    "  --records N           exactly N whole records, the entries made longer or shorter\n"
    "OUTPUT is a file name, or - for standard output.\n";

// Does not return, so callers need no path after it. An empty problem prints the usage alone, as
// for --help, also with status 2.
[[noreturn]] void usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "make_caller_log: " << problem << "\n";
  std::cerr << kUsage;
  std::exit(2);
}

long long number(std::string_view option, const char* text) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a bad number.
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  // Refuses empty text, trailing characters such as "12x", and values outside 0 to 1,000,000,000;
  // that limit lets main narrow the result to int without loss.
  if (*text == '\0' || *end != '\0' || errno != 0 || value < 0 || value > 1'000'000'000) {
    usage("bad number for " + std::string(option) + ": " + text);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  caller_log::LogOptions options;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--help" || option == "-h") usage("");
    // A word with a single dash, apart from -h, is taken as OUTPUT, which includes "-" itself.
    if (!option.starts_with("--") || option == "-") {
      if (!output.empty()) usage("one OUTPUT only");
      output = argv[i];
      continue;
    }
    // Each option left takes a value, and the next word is used as such even if it begins with
    // dashes.
    if (i + 1 >= argc) usage("missing value for " + std::string(option));
    const char* value = argv[++i];
    if (option == "--seed") {
      options.seed = static_cast<std::uint64_t>(number(option, value));
    } else if (option == "--first-date") {
      options.firstDate = value;
    } else {
      // Read before the name is looked up, so an unknown option with a value that is no number is
      // reported as a bad number.
      int n = static_cast<int>(number(option, value));
      if (option == "--entries") {
        options.entries = n;
      } else if (option == "--dates") {
        options.dates = n;
      } else if (option == "--preamble") {
        options.preamble = n;
      } else if (option == "--junk") {
        options.junkPercent = n;
      } else if (option == "--odd-terminators") {
        options.oddTerminatorPercent = n;
      } else if (option == "--partial") {
        options.partialBytes = n;
      } else if (option == "--records") {
        options.records = n;
      } else {
        usage("unknown option " + std::string(option));
      }
    }
  }
  if (output.empty()) usage("no OUTPUT given");

  std::string log;
  try {
    log = caller_log::makeCallerLog(options);
  } catch (const std::invalid_argument& problem) {
    usage(problem.what());
  }
  if (output == "-") {
    std::cout.write(log.data(), static_cast<std::streamsize>(log.size()));
    // Flushed before the stream is tested, so that a failed write shows in the exit status.
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file.write(log.data(), static_cast<std::streamsize>(log.size()));
  // Closing writes out what is still buffered, so the check comes after it. It catches a failed
  // open too, as the stream stays in its failed state.
  file.close();
  if (!file) {
    std::cerr << "make_caller_log: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
