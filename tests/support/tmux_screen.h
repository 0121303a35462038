// A program running in a real terminal: a pane of a private tmux server, of a
// fixed size, UTF-8, read back with capture-pane. The server's socket and the
// command's exit status lie in a directory of the screen's own, so that no
// other test, run or user of the machine can meet them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "waiting.h"

namespace testing_support {

class TmuxScreen {
 public:
  // Starts command (a command line for /bin/sh) in a pane of columns x rows whose
  // current directory is directory. The pane keeps what the command left on
  // it after the command ends.
  TmuxScreen(int columns, int rows, const std::string& command,
             const std::filesystem::path& directory);
  ~TmuxScreen();
  TmuxScreen(const TmuxScreen&) = delete;
  TmuxScreen& operator=(const TmuxScreen&) = delete;

  // The rows of the pane as UTF-8, trailing blanks removed.
  std::vector<std::string> rows() const;
  // The cursor, counted from 1.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const;

  // Keys in tmux's send-keys notation ("a", "C-c", "Enter").
  void sendKeys(const std::string& keys) const;
  // Text typed as it stands.
  void typeText(const std::string& text) const;
  // Presses the key again and again until the command ends; false on timeout.
  // A key typed before a prompt's pause is over is thrown away, so one key
  // alone could be lost on a slow machine.
  bool pressUntilEnd(const std::string& key = "x") const;

  // Makes the pane columns x rows, as a sysop resizing the window does, and
  // waits until the pane's terminal has that size too (tmux may tell the
  // terminal later than it resizes the pane); false on timeout.
  bool resize(int columns, int rows, std::chrono::milliseconds timeout = kPatience) const;

  // A tmux format ("#{scroll_region_lower}") expanded for the pane.
  std::string format(const std::string& text) const;
  // The settings of the pane's terminal; none when it cannot be read.
  std::optional<termios> terminalMode() const;

  bool ended() const;
  int exitStatus() const;  // valid once ended
  // Waits until the command ends; false on timeout.
  bool waitForEnd(std::chrono::milliseconds timeout = kPatience) const;
  // Waits until some row holds the text; false on timeout.
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout = kPatience) const;

 private:
  std::string tmux(const std::string& arguments) const;

  std::filesystem::path home_;  // the socket and the status file
  pid_t panePid_ = 0;           // the leader of the pane's process group
  std::filesystem::path socket_;
  std::filesystem::path statusFile_;
};

// Quotes a word for the shell.
std::string shellQuote(const std::string& word);

}  // namespace testing_support
