// Runs a command once and prints its wall time in seconds, its peak resident
// memory in KiB, and (with --pty) the bytes it wrote to a pseudo-terminal of
// 80 x 25 that this program drains; the command sees TERM=xterm there, or the
// type that --term names.
//
//   measure [--pty] [--term TYPE] -- command [arguments...]
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  bool pty = false;
  const char* term = "xterm";
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--pty") == 0) {
      pty = true;
    } else if (std::strcmp(argv[first], "--term") == 0 && first + 1 < argc) {
      term = argv[++first];
    } else if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: measure [--pty] [--term TYPE] -- command [arguments...]\n");
    return 2;
  }

  int master = -1;
  const char* slaveName = nullptr;
  if (pty) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 2;
    slaveName = ::ptsname(master);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &size);
  }

  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    if (pty) {
      ::setsid();
      int slave = ::open(slaveName, O_RDWR);
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::close(slave);
      ::close(master);
      ::setenv("TERM", term, 1);
    } else {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    ::execvp(argv[first], argv + first);
    ::_exit(127);
  }

  long long drained = 0;
  if (pty) {
    char buffer[65536];
    for (;;) {
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO once the child and its terminal are gone
      drained += got;
    }
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %ld %lld %d\n", seconds, usage.ru_maxrss, drained,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
