#include "child_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace child {
namespace {

// In the child between fork and exec: only calls safe there. Reports why
// the program did not start through the pipe and ends.
[[noreturn]] void startInChild(const std::string& program, const std::string& directory,
                               int inherited, int report) {
  int error = 0;
  if (::chdir(directory.c_str()) != 0) error = errno;
  const int null = error == 0 ? ::open("/dev/null", O_RDWR) : -1;
  if (error == 0 && null < 0) error = errno;
  if (error == 0 && (::dup2(null, 0) < 0 || ::dup2(null, 1) < 0)) error = errno;
  if (error == 0 && inherited >= 0 && ::fcntl(inherited, F_SETFD, 0) != 0) error = errno;
  if (error == 0) {
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    if (program.find('/') != std::string::npos) {
      ::execv(program.c_str(), arguments);
    } else {
      ::execvp(program.c_str(), arguments);
    }
    error = errno;
  }
  [[maybe_unused]] ssize_t put = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

ProgramEnd runInDirectory(const std::string& program, const std::string& directory, int inherited) {
  int report[2];
  // pipe and close-on-exec apart, as every system has them; the run has no
  // other thread that could start a program between the two.
  if (::pipe(report) != 0) return {errno, -1, 0};
  ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return {error, -1, 0};
  }
  if (pid == 0) {
    ::close(report[0]);
    startInChild(program, directory, inherited, report[1]);
  }
  ::close(report[1]);
  // The pipe closes at the exec, empty; or it brings the errno of the failed start.
  int startError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &startError, sizeof startError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got != static_cast<ssize_t>(sizeof startError)) startError = 0;

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {errno, -1, 0};
  }
  if (startError != 0) return {startError, -1, 0};
  if (WIFSIGNALED(status)) return {0, -1, WTERMSIG(status)};
  return {0, WEXITSTATUS(status), 0};
}

bool runnable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

std::string ownDirectory() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string signalName(int signal) {
  // POSIX names its signals but has no call that gives the name back.
  static const struct {
    int number;
    const char* name;
  } kNames[] = {
      {SIGABRT, "SIGABRT"}, {SIGALRM, "SIGALRM"}, {SIGBUS, "SIGBUS"},   {SIGCHLD, "SIGCHLD"},
      {SIGCONT, "SIGCONT"}, {SIGFPE, "SIGFPE"},   {SIGHUP, "SIGHUP"},   {SIGILL, "SIGILL"},
      {SIGINT, "SIGINT"},   {SIGKILL, "SIGKILL"}, {SIGPIPE, "SIGPIPE"}, {SIGQUIT, "SIGQUIT"},
      {SIGSEGV, "SIGSEGV"}, {SIGSTOP, "SIGSTOP"}, {SIGSYS, "SIGSYS"},   {SIGTERM, "SIGTERM"},
      {SIGTRAP, "SIGTRAP"}, {SIGTSTP, "SIGTSTP"}, {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},
      {SIGURG, "SIGURG"},   {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}};
  for (const auto& known : kNames) {
    if (known.number == signal) return known.name;
  }
  return std::to_string(signal);
}

std::timespec wallClock() {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace child
