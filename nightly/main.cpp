// caller-log-split: splits what the board added to its caller log since the
// last run into the day files, running DIURNIX on it; the log is only read.
#include <new>
#include <span>
#include <string>

#include "command_line.h"
#include "report.h"
#include "split_run.h"
#include "stream_write.h"
#include "version.h"

int main(int argc, char** argv) {
  streams::openClosedStandardHandles();
  try {
    const CommandLine line =
        parseCommandLine(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
    switch (line.request) {
      case Request::kHelp:
        streams::writeAll(1, kUsage);
        return kStatusDone;
      case Request::kVersion:
        streams::writeAll(1, "caller-log-split " + std::string(kVersion) + "\n");
        return kStatusDone;
      case Request::kWrong:
        report({kStatusLayout, {}, line.complaint, kUsageLine});
        return kStatusLayout;
      default:
        break;
    }
    return runRequest(line.request, line.options);
  } catch (const std::bad_alloc&) {
    // What was under way is put right by the next run, as after a kill.
    report({kStatusOutOfMemory,
            {},
            "out of memory",
            "free memory, or raise this run's limit; nothing is lost: the next run puts right "
            "what this one left and goes on"});
    return kStatusOutOfMemory;
  }
}
