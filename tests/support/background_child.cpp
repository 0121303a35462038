/*
 * Forks a program with its output and errors on pipes and leaves it running until the test drains
 * or kills it. Each of these ways collects the child and sets collected_, which tells the
 * destructor that there is nothing left to kill. The destructor kills the whole group when the
 * child leads one.
 */
#include "background_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "process_watch.h"
#include "waiting.h"

namespace testing_support {

BackgroundChild::BackgroundChild(const std::vector<std::string>& command,
                                 const std::filesystem::path& directory, bool ownProcessGroup)
    : ownGroup_(ownProcessGroup) {
  int out[2], err[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile, which could otherwise
  // hold a write end open and keep drain from seeing the end. The copies dup2 makes do not carry
  // the flag.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    if (ownProcessGroup) ::setpgid(0, 0);
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // Set on both sides, so that the group exists whichever runs first.
  if (ownProcessGroup) ::setpgid(pid_, pid_);
  ::close(out[1]);
  ::close(err[1]);
  output_ = out[0];
  errors_ = err[0];
}

BackgroundChild::~BackgroundChild() {
  if (!collected_ && ownGroup_) {
    killGroup(SIGKILL);
  } else if (!collected_) {
    kill(SIGKILL);
  }
  if (output_ >= 0) ::close(output_);
  if (errors_ >= 0) ::close(errors_);
}

ChildResult BackgroundChild::drain() {
  ChildResult result;
  readToEnd(output_, errors_, result);
  // readToEnd has closed both pipes, so the destructor must not close those numbers again.
  output_ = errors_ = -1;
  waitForEnd(pid_, result);
  collected_ = true;
  return result;
}

ChildResult BackgroundChild::kill(int signal) {
  ::kill(pid_, signal);
  ChildResult result;
  waitForEnd(pid_, result);
  collected_ = true;
  return result;
}

ChildResult BackgroundChild::killGroup(int signal) {
  ::kill(-pid_, signal);
  ChildResult result;
  waitForEnd(pid_, result);
  collected_ = true;
  // waitForEnd collects only the leader; other processes of the group may end later.
  waitUntil([this] { return !groupRunning(pid_); });
  return result;
}

}  // namespace testing_support
