/*
 * Starts a program in a tmux pane in two stages and asks about its process, server and terminal.
 * The shell reports itself through a file and stops; awaitPaneProcess() reads that file and
 * returns once the stop has taken effect.
 */
#include "pane_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "child_process.h"
#include "process_watch.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace fault_tests {

namespace fs = std::filesystem;
using testing_support::processState;
using testing_support::shellQuote;
using testing_support::waitUntil;

std::string paneCommand(const std::string& program, const fs::path& infoFile) {
  const std::string info = shellQuote(infoFile.string());
  const std::string part = shellQuote(infoFile.string() + ".part");
  // The rename makes infoFile appear only when fully written. Because exec keeps the process id,
  // the number from $$ is later the program's own; $0 is the program's path, passed after the
  // script.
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
  // For "/tmp/s,1234,0" the socket is "/tmp/s" and stoi stops at the second comma, giving 1234.
  pane.server = std::stoi(tmux.substr(comma + 1));
  pane.terminal = paneFormat(pane, "#{pane_tty}");
  // The file appears before the shell stops, and a SIGCONT sent in between would be lost.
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

}  // namespace fault_tests
