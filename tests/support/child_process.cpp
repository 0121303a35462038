/*
 * Starts a command with its output and errors on pipes and its input on a pipe or /dev/null, then
 * collects what it wrote and how it ended. runChild empties both pipes through readToEnd before
 * waitForEnd collects the child, since a child blocked on a full pipe would never exit.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testing_support {

// Polls both pipes at once, so a child that fills one while the other stays silent is not held up.
// Closes each descriptor at its end of file or on a read error.
void readToEnd(int output, int errors, ChildResult& result) {
  pollfd fds[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
}

void waitForEnd(pid_t pid, ChildResult& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

ChildResult runChild(const std::vector<std::string>& command, const ChildOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.standardInput) {
      ::dup2(in[0], 0);
    } else {
      int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
    }
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The duplicates on 0, 1 and 2 stay open. A write end of in kept here would stop the child
    // from ever seeing the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    for (const std::string& setting : options.environment) ::putenv(::strdup(setting.c_str()));
    // An ignored SIGXFSZ stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the child.
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                   static_cast<rlim_t>(*options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // A pending alarm survives exec, so it counts against the started program.
    if (options.timeLimit) ::alarm(*options.timeLimit);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (options.standardInput) {
    std::string_view rest = *options.standardInput;
    ::signal(SIGPIPE, SIG_IGN);
    while (!rest.empty()) {
      ssize_t put = ::write(in[1], rest.data(), rest.size());
      if (put <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  ::close(in[1]);

  ChildResult result;
  readToEnd(out[0], err[0], result);
  waitForEnd(pid, result);
  return result;
}

ChildResult runIn(const std::filesystem::path& directory, const std::vector<std::string>& command) {
  ChildOptions options;
  options.directory = directory;
  return runChild(command, options);
}

}  // namespace testing_support
