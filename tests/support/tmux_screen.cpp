#include "tmux_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "process_watch.h"

namespace testing_support {
namespace {

std::string runCapturing(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

}  // namespace

std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxScreen::TmuxScreen(int columns, int rows, const std::string& command,
                       const std::filesystem::path& directory) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tmux-screen-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  socket_ = home_ / "socket";
  statusFile_ = home_ / "status";
  // A placeholder first, so that remain-on-exit is set before the command can
  // end. Commands given as several words run without a shell; every shell
  // the server starts is /bin/sh, whatever the user's login shell or $SHELL.
  tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
       shellQuote(directory.string()) + " sleep 600");
  tmux("set-option -g default-shell /bin/sh");
  tmux("set-option -g status off");
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  // The pane outlives the command, showing what it left, and the exit status
  // goes to a file. The shell of the line catches the break key, so that a
  // Ctrl-C typed at the command does not end the line (a non-interactive
  // dash would die of it once the command ended); the command itself starts
  // with the key's default action. An interactive shell run by the command
  // reads no start-up file of the user's ($ENV). The locale and the terminal
  // hold for every command of the line.
  const std::string part = shellQuote(statusFile_.string() + ".part");
  const std::string wrapped = "trap : INT; unset ENV; export LC_ALL=C.UTF-8 TERM=screen; " +
                              command + "; echo $? > " + part + "; mv " + part + " " +
                              shellQuote(statusFile_.string()) + "; exec sleep 600";
  tmux("respawn-pane -k -c " + shellQuote(directory.string()) + " /bin/sh -c " +
       shellQuote(wrapped));
  panePid_ = static_cast<pid_t>(std::strtol(format("#{pane_pid}").c_str(), nullptr, 10));
}

TmuxScreen::~TmuxScreen() {
  // A command that still runs gets the terminal's hang-up. The test removes
  // its directory next, so wait until nothing of the pane can write there.
  const bool running = panePid_ > 0 && !ended();
  tmux("kill-server");
  if (running) waitUntil([&] { return !groupRunning(panePid_); });
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

std::string TmuxScreen::tmux(const std::string& arguments) const {
  return runCapturing("tmux -u -S " + shellQuote(socket_.string()) + " -f /dev/null " + arguments +
                      " 2>&1");
}

std::string TmuxScreen::format(const std::string& text) const {
  std::string value = tmux("display-message -p -t 0 " + shellQuote(text));
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

std::vector<std::string> TmuxScreen::rows() const {
  std::istringstream text(tmux("capture-pane -p -t 0"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  int height = std::stoi(format("#{pane_height}"));
  lines.resize(static_cast<std::size_t>(height));
  return lines;
}

int TmuxScreen::cursorRow() const {
  return std::stoi(format("#{cursor_y}")) + 1;
}
int TmuxScreen::cursorColumn() const {
  return std::stoi(format("#{cursor_x}")) + 1;
}
bool TmuxScreen::cursorVisible() const {
  return format("#{cursor_flag}") == "1";
}

void TmuxScreen::sendKeys(const std::string& keys) const {
  tmux("send-keys -t 0 " + keys);
}

void TmuxScreen::typeText(const std::string& text) const {
  tmux("send-keys -t 0 -l " + shellQuote(text));
}

bool TmuxScreen::pressUntilEnd(const std::string& key) const {
  return waitUntil([&] {
    sendKeys(key);
    return waitForEnd(std::chrono::seconds(1));
  });
}

bool TmuxScreen::resize(int columns, int rows, std::chrono::milliseconds timeout) const {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  const int handle =
      ::open(format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return false;
  const bool resized = waitUntil(
      [&] {
        winsize size{};
        return ::ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_col == columns &&
               size.ws_row == rows;
      },
      timeout);
  ::close(handle);
  return resized;
}

std::optional<termios> TmuxScreen::terminalMode() const {
  const int handle =
      ::open(format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  termios mode{};
  const bool read = ::tcgetattr(handle, &mode) == 0;
  ::close(handle);
  return read ? std::optional<termios>(mode) : std::nullopt;
}

bool TmuxScreen::ended() const {
  return std::filesystem::exists(statusFile_);
}

int TmuxScreen::exitStatus() const {
  std::ifstream in(statusFile_);
  int status = -1;
  in >> status;
  return status;
}

bool TmuxScreen::waitForEnd(std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return ended(); }, timeout);
}

bool TmuxScreen::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&] {
        for (const std::string& row : rows()) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

}  // namespace testing_support
