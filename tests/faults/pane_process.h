// What a test needs besides the screen to watch a program in a tmux pane:
// the program's process id, the pane's tmux server (found in $TMUX) with its
// socket and process id, and the pane's terminal and its settings. What the
// process itself does is process_watch.h's.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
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

}  // namespace fault_tests
