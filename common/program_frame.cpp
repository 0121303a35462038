#include "program_frame.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "console.h"
#include "failure.h"
#include "file_system.h"
#include "keyboard.h"
#include "record_file.h"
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

// The module name without the blanks that pad it to eight characters.
std::string_view programName(std::string_view module) {
  return module.substr(0, module.find_last_not_of(' ') + 1);
}

void writeToStandardError(std::string_view line) {
  if (disk::sameFile(STDOUT_FILENO, STDERR_FILENO)) return;
  disk::writeAll(STDERR_FILENO, line);
}

// Bytes of a name that could move a terminal's cursor or change its state
// are shown as \xNN.
std::string printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      shown += escaped;
    }
  }
  return shown;
}

void writeReport(int code, CallSite where, const FailureCause& cause) {
  terminalForReports().writeDirect(failureReport(code, moduleName(), where));
  writeToStandardError(failureDiagnostic(code, moduleName(), cause));
}

void reportCloseFailure(int code) {
  writeReport(code, CallSite::current(), {});
}

// The end of every run but one stopped by a signal.
[[noreturn]] void endWith(int status) {
  console().restoreConsole();
  restoreBreakKey();
  records::unlockWorkingDirectory();
  endRun(status);
}

[[noreturn]] void failRun(int code, CallSite where, const FailureCause& cause) {
  Terminal& terminal = terminalForReports();
  if (console().screenUsed()) {
    terminal.prepareForPlainWrites(console().cursorRow(), console().cursorColumn());
  }
  writeReport(code, where, cause);
  records::closeAllReporting(reportCloseFailure);
  if (keyboard::bothStandardStreamsAreTerminals()) {
    terminal.writeDirect("\r\n");
    terminal.writeDirect(kReturnPrompt);
    keyboard::waitForFreshKey(kPauseBeforeKey);
    stopIfRequested();
    terminal.writeDirect("\r\n");
  }
  endWith(code);
}

// The files closed and the directory free before the terminal is handed
// back, which may be held and take nothing.
void stopRun() {
  records::closeAllReporting([](int) {});
  records::unlockWorkingDirectory();
  console().restoreConsole();
  restoreBreakKey();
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

}  // namespace

void beginProgram(std::string_view name) {
  // Before anything else is opened: a file of the run must never become the
  // standard output.
  disk::openClosedStandardHandles();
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
  installRunEnd({failRun, stopRun});
  terminal_signals::install({suspendRun, resumeRun, resizeRun});
}

void endProgram() {
  records::closeAll();
  endWith(0);
}

void noteOnStandardError(std::string_view text) {
  writeToStandardError(std::string(programName(moduleName())) + ": " + printable(text) + "\n");
}

void takeDirectoryLock(CallSite where) {
  if (const int error = records::lockWorkingDirectory(where)) {
    noteOnStandardError(records::workingDirectory() + ": cannot lock this directory (" +
                        disk::errorText(error) + "); running unlocked");
  }
}

std::string failureDiagnostic(int code, std::string_view name, const FailureCause& cause) {
  std::string line(programName(name));
  line += ": ";
  if (!cause.subject.empty()) line += printable(cause.subject) + ": ";
  std::string reason(cause.reason);
  if (reason.empty() && cause.error != 0) reason = disk::errorText(cause.error);
  const std::string codeText = "code " + std::to_string(code);
  if (reason.empty()) {
    line += std::string(failure::message(code)) + " (" + codeText + ")";
  } else {
    line += reason + " (" + std::string(failure::message(code)) + ", " + codeText + ")";
  }
  return line + "\n";
}
