#include "pane_process.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "child_process.h"
#include "tmux_screen.h"

namespace fault_tests {

namespace fs = std::filesystem;
using testing_support::shellQuote;

std::string paneCommand(const std::string& program, const fs::path& infoFile) {
  const std::string info = shellQuote(infoFile.string());
  const std::string part = shellQuote(infoFile.string() + ".part");
  const std::string script = "echo $$ \"$TMUX\" > " + part + " && mv " + part + " " + info +
                             " && kill -STOP $$ && exec \"$0\"";
  return "sh -c " + shellQuote(script) + " " + shellQuote(program);
}

std::optional<PaneProcess> awaitPaneProcess(const fs::path& infoFile) {
  if (!waitUntil([&] { return fs::exists(infoFile); })) return std::nullopt;
  std::ifstream in(infoFile);
  PaneProcess pane;
  std::string tmux;  // socket,server pid,session
  if (!(in >> pane.pid >> tmux)) return std::nullopt;
  const std::size_t comma = tmux.find(',');
  pane.socket = tmux.substr(0, comma);
  pane.server = std::stoi(tmux.substr(comma + 1));
  pane.terminal = paneFormat(pane, "#{pane_tty}");
  if (!waitUntil([&] { return processState(pane.pid) == 'T'; })) return std::nullopt;
  return pane;
}

std::string paneFormat(const PaneProcess& pane, const std::string& format) {
  auto run = testing_support::runChild(
      {"tmux", "-S", pane.socket, "display-message", "-p", "-t", "0", format});
  std::string value = run.output;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

std::optional<termios> terminalMode(const PaneProcess& pane) {
  int handle = ::open(pane.terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  termios mode{};
  const bool read = ::tcgetattr(handle, &mode) == 0;
  ::close(handle);
  return read ? std::optional<termios>(mode) : std::nullopt;
}

char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // pid (name) state ...; the name may hold blanks and brackets.
  std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

namespace {

// The call that the process is in and its first argument, from /proc/<pid>/syscall.
struct CurrentCall {
  long number = -1;
  unsigned long first = 0;
};

CurrentCall currentCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  CurrentCall call;
  std::string first;
  if (in >> call.number >> first && first.starts_with("0x")) {
    call.first = std::stoul(first.substr(2), nullptr, 16);
  }
  return call;
}

}  // namespace

std::string whyCallsUnseen(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  std::ifstream in(path);
  std::string line;
  if (std::getline(in, line) && !line.empty()) return "";
  return path + " cannot be read: this user may not trace the program";
}

bool waitingForKey(pid_t pid) {
  const CurrentCall call = currentCall(pid);
  if (call.number == SYS_read) return call.first == 0;
  const bool polls = call.number == SYS_ppoll || call.number == SYS_pselect6
#ifdef SYS_poll
                     || call.number == SYS_poll
#endif
#ifdef SYS_select
                     || call.number == SYS_select
#endif
      ;
  return polls && call.first != 0;
}

bool writingStandardOutput(pid_t pid) {
  const CurrentCall call = currentCall(pid);
  return call.number == SYS_write && call.first == 1;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace fault_tests
