#include "keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "run_end.h"

namespace keyboard {

bool bothStandardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

void waitForFreshKey(std::chrono::milliseconds pause) {
  termios saved{};
  const bool canSetMode = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (canSetMode) {
    termios raw = saved;
    // No echo, no line editing, and the interrupt key counts as a key.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  // The stop signals get through only while the wait sleeps, so that one
  // arriving between the check and the sleep still ends it.
  const sigset_t stops = stopSignals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &stops, &before);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
  const timespec pauseTime{static_cast<time_t>(nanoseconds / 1000000000),
                           static_cast<long>(nanoseconds % 1000000000)};
  if (!stopRequested() && ::ppoll(nullptr, 0, &pauseTime, &before) == 0) {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::ppoll(&input, 1, nullptr, &before) > 0) {
      char key = 0;
      (void)::read(STDIN_FILENO, &key, 1);
      // The rest of a key that sends several bytes (an arrow, a function key).
      ::tcflush(STDIN_FILENO, TCIFLUSH);
    }
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (canSetMode) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace keyboard
