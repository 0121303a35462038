#include "child_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace child {
namespace {

// The program being waited for, for a signal handler.
volatile sig_atomic_t running = 0;

}  // namespace

ProgramEnd runInDirectory(const std::string& program, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  if (int error = ::posix_spawn_file_actions_init(&actions)) return {error, -1, 0};
  int error = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (error == 0) error = ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  // Signals wait until the program is known to those who would pass them on.
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  if (error == 0) {
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    // The program starts with no signal held back, whatever this process holds.
    posix_spawnattr_t attributes;
    error = ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    if (error == 0) error = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (error == 0) {
      error =
          program.find('/') != std::string::npos
              ? ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ)
              : ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, arguments, environ);
    }
    ::posix_spawnattr_destroy(&attributes);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  if (error == 0) running = pid;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (error != 0) return {error, -1, 0};

  // Its end is waited for without reaping it, so that its number is not
  // free for another process while a signal may still be passed on to it.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  running = 0;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {errno, -1, 0};
  }
  if (WIFSIGNALED(status)) return {0, -1, WTERMSIG(status)};
  return {0, WEXITSTATUS(status), 0};
}

void signalRunningProgram(int signal) {
  const pid_t pid = running;
  if (pid > 0) ::kill(pid, signal);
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
