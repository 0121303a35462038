/*
 * Turns the exception that leaves the flow into its ending: RunCompleted falls through to 0,
 * RunFailure returns its code, RunStopped goes to dieOfSignal.
 */
#include "bare_run.h"

#include <unistd.h>

#include "failure_report.h"
#include "run_end.h"
#include "stream_write.h"

namespace testing_support {

int runBare(const std::function<void()>& flow) {
  try {
    flow();
  } catch (const RunCompleted&) {
  } catch (const RunFailure& failure) {
    streams::writeAll(STDOUT_FILENO, failureReport(failure.code, moduleName(), failure.where));
    return failure.code;
  } catch (const RunStopped& stop) {
    dieOfSignal(stop.signal);
  }
  return 0;
}

}  // namespace testing_support
