// caller-log-split: splits what the board added to its caller log since the
// last run into the day files, running DIURNIX on it; the log is only read.
#include <span>
#include <string>

#include "command_line.h"
#include "run.h"
#include "split_run.h"
#include "stream_write.h"

int main(int argc, char** argv) {
  streams::openClosedStandardHandles();
  const CommandLine line =
      parseCommandLine(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  switch (line.request) {
    case Request::kHelp:
      streams::writeAll(1, kUsage);
      return kStatusDone;
    case Request::kVersion:
      streams::writeAll(1, "caller-log-split 1.1\n");
      return kStatusDone;
    case Request::kWrong:
      streams::writeAll(2, "caller-log-split: " + line.complaint +
                               "; usage: caller-log-split [-v] [--settle=MINUTES] LOG DAYDIR\n");
      return kStatusLayout;
    case Request::kRun:
      break;
  }
  return runSplit(line.options);
}
