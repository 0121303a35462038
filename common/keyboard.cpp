#include "keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "keyboard_mode.h"
#include "run_end.h"
#include "terminal_signals.h"

namespace keyboard {
namespace {

timespec duration(std::chrono::steady_clock::duration length) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
  return {static_cast<time_t>(nanoseconds / 1000000000),
          static_cast<long>(nanoseconds % 1000000000)};
}

}  // namespace

bool bothStandardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

void waitForFreshKey(std::chrono::milliseconds pause) {
  SingleKeyMode mode;
  // The signals get through only while the wait sleeps, so that one arriving
  // between the check and the sleep still wakes it.
  sigset_t waking = stopSignals();
  const sigset_t terminal = terminal_signals::handled();
  sigorset(&waking, &waking, &terminal);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &waking, &before);
  // The terminal's own signals are acted on at once, with the shell's mode
  // around them, and the wait goes on.
  auto actOnTerminalSignals = [&] {
    mode.leave();
    terminal_signals::act();
    mode.enter();
  };

  // The pause: keys typed before its end are thrown away.
  const auto pauseEnd = std::chrono::steady_clock::now() + pause;
  while (!stopRequested()) {
    if (terminal_signals::noted()) {
      actOnTerminalSignals();
      continue;
    }
    const auto left = pauseEnd - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const timespec sleep = duration(left);
    ::ppoll(nullptr, 0, &sleep, &before);
  }
  if (!stopRequested()) ::tcflush(STDIN_FILENO, TCIFLUSH);

  while (!stopRequested()) {
    if (terminal_signals::noted()) {
      actOnTerminalSignals();
      continue;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::ppoll(&input, 1, nullptr, &before);
    if (ready > 0) {
      char key = 0;
      (void)::read(STDIN_FILENO, &key, 1);
      // The rest of a key that sends several bytes (an arrow, a function key).
      ::tcflush(STDIN_FILENO, TCIFLUSH);
      break;
    }
    if (ready < 0 && errno != EINTR) break;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace keyboard
