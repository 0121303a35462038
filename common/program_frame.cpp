#include "program_frame.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <optional>

#include "console.h"
#include "failure.h"
#include "file_system.h"
#include "keyboard.h"
#include "record_file.h"
#include "stream_write.h"
#include "terminal.h"
#include "terminal_signals.h"
#include "users.h"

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

// Plain characters on the standard output, after what the terminal holds;
// straight to the handle while there is no terminal yet (memory ran out
// before it was made), which is what a plain stream would do with them.
void writeOut(std::string_view bytes) {
  if (runTerminal) {
    runTerminal->writeDirect(bytes);
  } else {
    streams::writeAll(STDOUT_FILENO, bytes);
  }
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

// A step of the end of a run that may take memory: where none is left, the
// step is cut short and the end goes on without it.
template <typename Step>
void unlessMemoryRunsOut(const Step& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
  }
}

void writeReport(int code, CallSite where, const FailureCause& cause) {
  writeOut(failureReport(code, moduleName(), where));
  writeFailureOnStandardError(code, moduleName(), cause);
}

// Every file closed, each refusal reported where asked. Where memory runs
// out even for the list of refusals, the remaining files are closed all the
// same, and that refusal goes untold.
void closeAllFiles(bool reportRefusals) {
  for (bool closed = false; !closed;) {
    unlessMemoryRunsOut([&] {
      for (int refusal : records::closeAllReporting()) {
        if (reportRefusals) writeReport(refusal, CallSite::current(), {});
      }
      closed = true;
    });
  }
}

void letGo() {
  restoreBreakKey();
  records::unlockWorkingDirectory();
}

// The normal end of a run.
int endWith(int status) {
  console().restoreConsole();
  letGo();
  return status;
}

// A stop request during the return prompt throws RunStopped from here.
// Nothing on the way needs memory to go on: the report line is made in
// place, its line on standard error too where it names no file or where
// memory is short (out of memory is such a failure), and the steps that
// draw on the screen are cut short where they run out of it.
int failRun(const RunFailure& failure) {
  if (console().screenUsed() && runTerminal) {
    unlessMemoryRunsOut([] {
      runTerminal->prepareForPlainWrites(console().cursorRow(), console().cursorColumn());
    });
  }
  writeReport(failure.code, failure.where, failure.cause);
  closeAllFiles(true);
  if (keyboard::bothStandardStreamsAreTerminals()) {
    writeOut("\r\n");
    writeOut(kReturnPrompt);
    keyboard::waitForFreshKey(kPauseBeforeKey);
    stopIfRequested();
    writeOut("\r\n");
  }
  unlessMemoryRunsOut([] { console().restoreConsole(); });
  letGo();
  return failure.code;
}

// The files closed and the directory free before the terminal is handed
// back, which may be held and take nothing.
[[noreturn]] void stopRun(int signal) {
  closeAllFiles(false);
  records::unlockWorkingDirectory();
  unlessMemoryRunsOut([] { console().restoreConsole(); });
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
  try {
    try {
      try {
        beginProgram(name);
        try {
          body();
        } catch (const RunCompleted&) {
        }
        records::closeAll();
        return endWith(0);
      } catch (const std::bad_alloc&) {
        // An allocation that failed, anywhere from the start on, is a
        // failure like any other; throwing it takes the runtime's reserve.
        throw RunFailure{failure::kOutOfMemory, CallSite::current(), {}};
      }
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

void noteRootInAnotherUsersDirectory() {
  if (!users::runAsRoot()) return;
  const disk::FileStatus here = disk::statusOfPath(".");
  if (here.error != 0 || here.owner == 0) return;
  const std::string name = users::nameOf(here.owner);
  const std::string owner = users::displayName(here.owner);
  std::string directory = records::workingDirectory();
  if (directory.empty()) directory = ".";
  std::string advice = "run it as " + owner;
  if (!name.empty()) advice += ": runuser -u " + name + " -- " + std::string(programName());
  // A warning: the owner's own runs cannot write what this one makes.
  noteOnStandardError(directory + ": run as root in a directory that " + owner +
                          " owns; the files it makes belong to root; " + advice,
                      journal::Priority::kWarning);
}
