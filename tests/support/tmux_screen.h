// A program running in a real terminal: a pane of a private tmux server, of a
// fixed size, UTF-8, read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TmuxScreen {
 public:
  // Starts command (a shell command line) in a pane of columns x rows whose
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

  bool ended() const;
  int exitStatus() const;  // valid once ended
  // Waits until the command ends; false on timeout.
  bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Waits until some row holds the text; false on timeout.
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  std::string tmux(const std::string& arguments) const;
  std::string display(const std::string& format) const;

  std::string socket_;
  std::filesystem::path statusFile_;
};

// Quotes a word for the shell.
std::string shellQuote(const std::string& word);

}  // namespace testing_support
