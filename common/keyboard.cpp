#include "keyboard.h"

#include <signal.h>
#include <sys/select.h>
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
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&terminal, signal) == 1) sigaddset(&waking, signal);
  }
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
    ::pselect(0, nullptr, nullptr, nullptr, &sleep, &before);
  }
  if (!stopRequested()) ::tcflush(STDIN_FILENO, TCIFLUSH);

  while (!stopRequested()) {
    if (terminal_signals::noted()) {
      actOnTerminalSignals();
      continue;
    }
    fd_set input;
    FD_ZERO(&input);
    FD_SET(STDIN_FILENO, &input);
    const int ready = ::pselect(STDIN_FILENO + 1, &input, nullptr, nullptr, nullptr, &before);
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
