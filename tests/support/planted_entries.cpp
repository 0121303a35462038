#include "planted_entries.h"

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// 0, or the errno value of the refused call.
int make(Entry entry, const fs::path& at, const fs::path& target) {
  switch (entry) {
    case Entry::kLink:
      return ::symlink(target.c_str(), at.c_str()) == 0 ? 0 : errno;
    case Entry::kFifo:
      return ::mkfifo(at.c_str(), 0666) == 0 ? 0 : errno;
    case Entry::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (at.native().size() >= sizeof address.sun_path) return ENAMETOOLONG;
      std::strcpy(address.sun_path, at.c_str());
      const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (handle < 0) return errno;
      const int bound = ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      const int error = bound == 0 ? 0 : errno;
      ::close(handle);  // the socket's entry stays
      return error;
    }
  }
  return EINVAL;
}

// In a child process: gives up root for the user, then does the work; the
// child's exit status is 0, or 1 when the user could not be taken.
pid_t startAs(int user, const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid > 0) return pid;
  const auto id = static_cast<uid_t>(user);
  if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
      ::setresuid(id, id, id) != 0) {
    ::_exit(1);
  }
  ::_exit(work() == 0 ? 0 : 2);
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string nameOf(Entry entry) {
  switch (entry) {
    case Entry::kLink:
      return "a symbolic link";
    case Entry::kFifo:
      return "a FIFO";
    case Entry::kSocket:
      return "a socket";
  }
  return "?";
}

void plant(Entry entry, const fs::path& at, const fs::path& target) {
  if (const int error = make(entry, at, target)) {
    throw std::runtime_error("cannot make " + nameOf(entry) + " at " + at.string() + ": " +
                             std::strerror(error));
  }
}

void plantAs(int user, Entry entry, const fs::path& at, const fs::path& target) {
  const int status = waitFor(startAs(user, [&] { return make(entry, at, target); }));
  if (status != 0) {
    throw std::runtime_error("user " + std::to_string(user) + " cannot make " + nameOf(entry) +
                             " at " + at.string() + " (status " + std::to_string(status) + ")");
  }
}

LinkRacer::LinkRacer(int user, const fs::path& at, const fs::path& target) {
  pid_ = startAs(user, [&] {
    for (;;) (void)::symlink(target.c_str(), at.c_str());
    return 0;
  });
}

LinkRacer::~LinkRacer() {
  ::kill(pid_, SIGKILL);
  waitFor(pid_);
}

LinkSwapper::LinkSwapper(int user, const fs::path& at, const fs::path& target,
                         const fs::path& spare, std::chrono::microseconds latest) {
  const fs::path link = spare / "swapped-in";
  pid_ = startAs(user, [&] {
    std::mt19937 random(static_cast<std::uint32_t>(::getpid()));
    std::uniform_int_distribution<std::int64_t> delay(0, latest.count());
    struct stat entry {};
    auto aFileThere = [&] { return ::lstat(at.c_str(), &entry) == 0 && S_ISREG(entry.st_mode); };
    for (;;) {
      (void)::symlink(target.c_str(), link.c_str());  // ready, or still there
      if (!aFileThere()) continue;
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      (void)::rename(link.c_str(), at.c_str());
    }
    return 0;
  });
}

LinkSwapper::~LinkSwapper() {
  ::kill(pid_, SIGKILL);
  waitFor(pid_);
}

}  // namespace testing_support
