#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace console_testing {
namespace {

// What the test writes on the terminal after a pause has been reached: it
// arrives after every byte that the program wrote before the pause. The
// renderer never sends an operating system command, so it cannot be mistaken.
std::string pauseMark(const std::string& name) {
  return "\x1b]callerlog-test;" + name + "\x07";
}

}  // namespace

PtyRun::PtyRun(const std::vector<std::string>& command, int columns, int rows,
               const Environment& environment, const std::filesystem::path& directory)
    : directory_(directory) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  terminalName_ = ::ptsname(master_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);

  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);

  // The test holds the terminal open until the program has it, so that the
  // terminal counts as closed only once the program has closed it.
  const int terminal = ::open(terminalName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int started[2];
  if (terminal < 0 || ::pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("no terminal");
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    ::setsid();
    if (::ioctl(terminal, TIOCSCTTY, 0) != 0) ::_exit(126);
    ::dup2(terminal, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  ::close(started[1]);
  char ignored;
  while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  ::close(started[0]);  // closed by the program's exec
  ::close(terminal);
}

PtyRun::~PtyRun() {
  if (child_ > 0 && exitStatus_ < 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

PtyRun::Read PtyRun::readAvailable(int waitMilliseconds) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, waitMilliseconds) <= 0) return Read::kNothingYet;
  char buffer[65536];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    output_.append(buffer, static_cast<std::size_t>(got));
    return Read::kSome;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Read::kNothingYet;
  return Read::kClosed;  // EIO: the program and its terminal are gone
}

bool PtyRun::readUntilPaused(const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string mark = pauseMark(name);
  bool marked = false;
  const std::size_t searchFrom = output_.size();
  while (std::chrono::steady_clock::now() < deadline) {
    if (readAvailable(20) == Read::kClosed) return false;
    if (!marked && std::filesystem::exists(directory_ / (name + ".reached"))) {
      const int terminal = ::open(terminalName_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (terminal < 0) return false;
      marked = ::write(terminal, mark.data(), mark.size()) == static_cast<ssize_t>(mark.size());
      ::close(terminal);
      if (!marked) return false;
    }
    if (const std::size_t at = output_.find(mark, searchFrom); at != std::string::npos) {
      output_.erase(at, mark.size());
      return true;
    }
  }
  return false;
}

bool PtyRun::readUntilEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (readAvailable(20) != Read::kClosed) {
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  int status = 0;
  if (::waitpid(child_, &status, 0) != child_) return false;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace console_testing
