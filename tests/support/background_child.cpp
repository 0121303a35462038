#include "background_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {

BackgroundChild::BackgroundChild(const std::vector<std::string>& command,
                                 const std::filesystem::path& directory) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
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
  ::close(out[1]);
  ::close(err[1]);
  output_ = out[0];
  errors_ = err[0];
}

BackgroundChild::~BackgroundChild() {
  if (!collected_) kill(SIGKILL);
  if (output_ >= 0) ::close(output_);
  if (errors_ >= 0) ::close(errors_);
}

ChildResult BackgroundChild::drain() {
  ChildResult result;
  readToEnd(output_, errors_, result);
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

}  // namespace testing_support
