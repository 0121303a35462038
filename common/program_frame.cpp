#include "program_frame.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "console.h"
#include "failure.h"
#include "file_system.h"
#include "record_file.h"
#include "terminal.h"

namespace {

constexpr std::size_t kModuleNameLength = 8;
constexpr auto kPauseBeforeKey = std::chrono::milliseconds(300);

std::string moduleName = "        ";
std::optional<Terminal> runTerminal;
struct sigaction breakKeyAtStart {};
bool breakKeySaved = false;
RunEnd runEnd = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStopRequest(int signal) {
  stopSignal = signal;
}

[[noreturn]] void endRun(int status) {
  records::unlockWorkingDirectory();
  if (runEnd) runEnd(status);
  std::exit(status);
}

// The module name without the blanks that pad it to eight characters.
std::string_view programName(std::string_view module) {
  return module.substr(0, module.find_last_not_of(' ') + 1);
}

void writeToStandardError(std::string_view line) {
  if (disk::sameFile(STDOUT_FILENO, STDERR_FILENO)) return;
  Terminal::plainStreamTo(STDERR_FILENO, false).writeDirect(line);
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

Terminal& terminalForReports() {
  if (!runTerminal) runTerminal = Terminal::plainStreamTo(1, false);
  return *runTerminal;
}

void restoreBreakKey() {
  if (breakKeySaved) ::sigaction(SIGINT, &breakKeyAtStart, nullptr);
}

void writeReport(int code, CallSite where, const FailureCause& cause) {
  terminalForReports().writeDirect(failureReport(code, moduleName, where));
  writeToStandardError(failureDiagnostic(code, moduleName, cause));
}

void reportCloseFailure(int code) {
  writeReport(code, CallSite::current(), {});
}

}  // namespace

void beginProgram(std::string_view name) {
  // Before anything else is opened: a file of the run must never become the
  // standard output.
  disk::openClosedStandardHandles();
  moduleName = std::string(name.substr(0, kModuleNameLength));
  moduleName.resize(kModuleNameLength, ' ');

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  breakKeySaved = ::sigaction(SIGINT, &ignore, &breakKeyAtStart) == 0;
  // A reader that goes away takes the echo with it, never the split.
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A file size limit makes a write come up short, reported as a full disk.
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  // Without SA_RESTART, so that a wait for a key ends too.
  struct sigaction note {};
  note.sa_handler = noteStopRequest;
  sigemptyset(&note.sa_mask);
  ::sigaction(SIGHUP, &note, nullptr);
  ::sigaction(SIGTERM, &note, nullptr);

  runTerminal = Terminal::forStandardOutput();
  console().attach(&*runTerminal);
}

void endProgram() {
  records::closeAll();
  console().restoreConsole();
  restoreBreakKey();
  endRun(0);
}

bool stopRequested() {
  return stopSignal != 0;
}

void stopIfRequested() {
  if (stopSignal == 0) return;
  const int signal = stopSignal;
  records::closeAllReporting([](int) {});
  console().restoreConsole();
  restoreBreakKey();
  // End as the signal would have ended the run, for whoever waits on it.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(128 + signal);
}

void setRunEnd(RunEnd end) {
  runEnd = end;
}

void fatalError(int code, CallSite where, FailureCause cause) {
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
  console().restoreConsole();
  restoreBreakKey();
  endRun(code);
}

std::string reportAddress(CallSite where) {
  std::string_view file = where.fileName;
  if (std::size_t slash = file.rfind('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a
  auto mix = [&hash](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  };
  for (char c : file) mix(c);
  mix(':');
  for (char c : std::to_string(where.line)) mix(c);
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", hash >> 16, hash & 0xFFFFu);
  return text;
}

std::string failureReport(int code, std::string_view name, CallSite where) {
  std::string report = "\r\n";
  report += failure::message(code);
  report += " in module ";
  report += name;
  report += " at address ";
  report += reportAddress(where);
  report += "\r\n";
  return report;
}

void noteOnStandardError(std::string_view text) {
  writeToStandardError(std::string(programName(moduleName)) + ": " + printable(text) + "\n");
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
