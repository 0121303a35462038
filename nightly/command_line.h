// The command line of caller-log-split.
#pragma once

#include <span>
#include <string>

struct Options {
  bool verbose = false;
  long settleMinutes = 60;  // how long LOG must have been still before its last entry is taken
  std::string log;
  std::string dayDirectory;
};

enum class Request { kRun, kHelp, kVersion, kWrong };

struct CommandLine {
  Request request = Request::kRun;
  Options options;
  std::string complaint;  // for kWrong: what is wrong with it
};

CommandLine parseCommandLine(std::span<char* const> arguments);

// The usage text that --help prints.
extern const char* const kUsage;
