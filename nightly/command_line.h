// The command line of caller-log-split.
#pragma once

#include <span>
#include <string>
#include <vector>

enum class Request {
  kRun,      // split what is new (or, with --dry-run, tell what would be split)
  kStatus,   // tell how far the log is split and what waits
  kPutBack,  // only put right a split that was interrupted
  kHelp,
  kVersion,
  kWrong,
};

struct Options {
  bool verbose = false;
  bool dryRun = false;
  long settleMinutes = 60;  // how long LOG must have been still before its last entry is taken
  std::string log;          // empty for kPutBack
  std::string dayDirectory;
  std::vector<std::string> words;  // the command line as given, after the program's name
};

struct CommandLine {
  Request request = Request::kRun;
  Options options;
  std::string complaint;  // for kWrong: what is wrong with it
};

CommandLine parseCommandLine(std::span<char* const> arguments);

// The usage text that --help prints, and the line that follows a complaint.
extern const char* const kUsage;
extern const char* const kUsageLine;
