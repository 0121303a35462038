// What a test needs besides the screen to watch a program in a tmux pane:
// the program's process id, the pane's tmux server (found in $TMUX) with its
// socket and process id, the pane's terminal and its settings, and the state
// of the process.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fault_tests {

// A shell command for TmuxScreen that writes its process id and $TMUX to
// infoFile, stops itself, and once continued becomes program: so the test
// can set the stage before the program starts.
std::string paneCommand(const std::string& program, const std::filesystem::path& infoFile);

struct PaneProcess {
  pid_t pid = 0;
  std::string socket;  // the tmux server's socket
  pid_t server = 0;
  std::string terminal;  // the pane's terminal device
};

// The process of paneCommand, once it has written infoFile and stopped.
std::optional<PaneProcess> awaitPaneProcess(const std::filesystem::path& infoFile);

// A tmux format (such as "#{scroll_region_lower}") expanded for the pane.
std::string paneFormat(const PaneProcess& pane, const std::string& format);

// The settings of the pane's terminal.
std::optional<termios> terminalMode(const PaneProcess& pane);

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended but not yet
// waited for), or 0 when there is no such process.
char processState(pid_t pid);

// Why the calls that the process is in cannot be seen (/proc/<pid>/syscall
// needs the right to trace it); empty when they can.
std::string whyCallsUnseen(pid_t pid);

// Whether the process waits for a key: in a read of its standard input, or
// in a poll or select for input on some handles (not one without handles,
// which is a pause).
bool waitingForKey(pid_t pid);

// Whether the process is inside a write to its standard output.
bool writingStandardOutput(pid_t pid);

// Polls the condition until it holds; false when the time runs out first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace fault_tests
