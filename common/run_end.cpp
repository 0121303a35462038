#include "run_end.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "failure.h"
#include "file_system.h"
#include "terminal_signals.h"

namespace {

constexpr std::size_t kModuleNameLength = 8;

std::string module(kModuleNameLength, ' ');
RunEndSteps steps;
RunExit runExit = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

}  // namespace

extern "C" void noteStopRequest(int signal) {
  stopSignal = signal;
  // A write to a held terminal or a full pipe must not keep the run from it.
  disk::hurryStreams();
}

void installRunEnd(RunEndSteps installed) {
  steps = installed;
}

void fatalError(int code, CallSite where, FailureCause cause) {
  if (steps.fail) steps.fail(code, where, cause);
  disk::writeAll(STDOUT_FILENO, failureReport(code, module, where));
  endRun(code);
}

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGQUIT);
  return signals;
}

bool stopRequested() {
  return stopSignal != 0;
}

void stopIfRequested() {
  if (stopSignal == 0) return;
  const int signal = stopSignal;
  if (steps.stop) steps.stop();
  // End as the signal would have ended the run, for whoever waits on it; the
  // quit signal leaves a core where the system's limits ask for one.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  std::_Exit(128 + signal);
}

void atSafePoint() {
  terminal_signals::act();
  stopIfRequested();
}

void setRunEnd(RunExit exit) {
  runExit = exit;
}

void endRun(int status) {
  if (runExit) runExit(status);
  std::exit(status);
}

void setModuleName(std::string_view name) {
  module = std::string(name.substr(0, kModuleNameLength));
  module.resize(kModuleNameLength, ' ');
}

std::string_view moduleName() {
  return module;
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
