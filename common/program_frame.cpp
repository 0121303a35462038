#include "program_frame.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "console.h"
#include "file_system.h"
#include "keyboard.h"
#include "record_file.h"
#include "stream_write.h"
#include "terminal.h"
#include "terminal_signals.h"

namespace {

constexpr auto kPauseBeforeKey = std::chrono::milliseconds(300);

std::optional<Terminal> runTerminal;
struct sigaction breakKeyAtStart {};
bool breakKeySaved = false;

Terminal& terminalForReports() {
  if (!runTerminal)
    runTerminal = Terminal::plainStreamTo(STDOUT_FILENO, Terminal::Characters::kCodePage437);
  return *runTerminal;
}

void ignoreBreakKey() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  breakKeySaved = ::sigaction(SIGINT, &ignore, &breakKeyAtStart) == 0;
}

void restoreBreakKey() {
  if (breakKeySaved) ::sigaction(SIGINT, &breakKeyAtStart, nullptr);
}

void writeReport(int code, CallSite where, const FailureCause& cause) {
  terminalForReports().writeDirect(failureReport(code, moduleName(), where));
  writeOnStandardError(failureDiagnostic(code, moduleName(), cause), journal::Priority::kError);
}

// The end of every run but one stopped by a signal.
int endWith(int status) {
  console().restoreConsole();
  restoreBreakKey();
  records::unlockWorkingDirectory();
  return status;
}

// A stop request during the return prompt throws RunStopped from here.
int failRun(const RunFailure& failure) {
  Terminal& terminal = terminalForReports();
  if (console().screenUsed()) {
    terminal.prepareForPlainWrites(console().cursorRow(), console().cursorColumn());
  }
  writeReport(failure.code, failure.where, failure.cause);
  for (int refusal : records::closeAllReporting()) writeReport(refusal, CallSite::current(), {});
  if (keyboard::bothStandardStreamsAreTerminals()) {
    terminal.writeDirect("\r\n");
    terminal.writeDirect(kReturnPrompt);
    keyboard::waitForFreshKey(kPauseBeforeKey);
    stopIfRequested();
    terminal.writeDirect("\r\n");
  }
  return endWith(failure.code);
}

// The files closed and the directory free before the terminal is handed
// back, which may be held and take nothing.
[[noreturn]] void stopRun(int signal) {
  (void)records::closeAllReporting();
  records::unlockWorkingDirectory();
  console().restoreConsole();
  restoreBreakKey();
  dieOfSignal(signal);
}

// Job control and size changes, at a safe point of the run.
void suspendRun() {
  terminalForReports().suspend(console().cursorRow(), console().cursorColumn());
}
void resumeRun() {
  terminalForReports().resume();
}
void resizeRun() {
  terminalForReports().resized();
}

void beginProgram(std::string_view name) {
  // Before anything else is opened: a file of the run must never become the
  // standard output.
  streams::openClosedStandardHandles();
  setModuleName(name);

  ignoreBreakKey();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // A reader that goes away takes the echo with it, never the split.
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A file size limit makes a write come up short, reported as a full disk.
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  // Without SA_RESTART, so that a wait for a key ends too, and a write to a
  // held terminal or a full pipe. One handler at a time.
  const sigset_t stops = stopSignals();
  struct sigaction note {};
  note.sa_handler = noteStopRequest;
  note.sa_mask = stops;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&stops, signal) != 1) continue;
    // One ignored when the run began stays ignored, as nohup and a shell's
    // background jobs ask.
    struct sigaction found {};
    ::sigaction(signal, nullptr, &found);
    if (found.sa_handler != SIG_IGN) ::sigaction(signal, &note, nullptr);
  }

  runTerminal = Terminal::forStandardOutput();
  console().attach(&*runTerminal);
  terminal_signals::install({suspendRun, resumeRun, resizeRun});
}

}  // namespace

int runProgram(std::string_view name, const std::function<void()>& body) {
  beginProgram(name);
  try {
    try {
      try {
        body();
      } catch (const RunCompleted&) {
      }
      records::closeAll();
      return endWith(0);
    } catch (const RunFailure& failure) {
      return failRun(failure);
    }
  } catch (const RunStopped& stop) {
    stopRun(stop.signal);
  }
}

void endProgram() {
  throw RunCompleted{};
}

void takeDirectoryLock(CallSite where) {
  if (const int error = records::lockWorkingDirectory(where)) {
    // Two runs may now meet in the directory.
    noteOnStandardError(records::workingDirectory() + ": cannot lock this directory (" +
                            disk::errorText(error) + "); running unlocked",
                        journal::Priority::kWarning);
  }
}
