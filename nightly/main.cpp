// caller-log-split: splits what the board added to its caller log since the
// last run into the day files, running DIURNIX on it; the log is only read.
#include <span>
#include <string>

#include "command_line.h"
#include "file_system.h"
#include "run.h"
#include "split_run.h"

int main(int argc, char** argv) {
  disk::openClosedStandardHandles();
  const CommandLine line =
      parseCommandLine(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  switch (line.request) {
    case Request::kHelp:
      disk::writeAll(1, kUsage);
      return kStatusDone;
    case Request::kVersion:
      disk::writeAll(1, "caller-log-split 1.1\n");
      return kStatusDone;
    case Request::kWrong:
      disk::writeAll(2, "caller-log-split: " + line.complaint +
                            "; usage: caller-log-split [-v] [--settle=MINUTES] LOG DAYDIR\n");
      return kStatusLayout;
    case Request::kRun:
      break;
  }
  return runSplit(line.options);
}
