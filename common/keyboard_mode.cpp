/*
 * Both modes save the terminal's settings, apply a changed copy and later restore the saved ones;
 * a flag makes a second leave do nothing.
 */
#include "keyboard_mode.h"

#include <unistd.h>

void ScreenKeyboardMode::enter() {
  // Setting the mode from a background process group would raise SIGTTOU; a handle without a
  // terminal returns here too.
  if (::tcgetpgrp(handle_) != ::getpgrp() || ::tcgetattr(handle_, &found_) != 0) return;
  quiet();
}

void ScreenKeyboardMode::quiet() {
  termios quiet = found_;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
  quiet.c_lflag |= NOFLSH;
  quiet.c_oflag &= static_cast<tcflag_t>(~OPOST);
  quieted_ = ::tcsetattr(handle_, TCSANOW, &quiet) == 0;
}

void ScreenKeyboardMode::leave() {
  if (quieted_) ::tcsetattr(handle_, TCSANOW, &found_);
  quieted_ = false;
}

void ScreenKeyboardMode::handBack() {
  // Noted first, since leave clears quieted_.
  handedBack_ = quieted_;
  leave();
}

void ScreenKeyboardMode::takeAgain() {
  if (handedBack_ || !quieted_) {
    enter();
  } else {
    // found_ is kept: reading now could save the quiet mode as the one to restore.
    quiet();
  }
  handedBack_ = false;
}

void SingleKeyMode::enter() {
  set_ = ::tcgetattr(STDIN_FILENO, &found_) == 0;
  if (!set_) return;
  termios raw = found_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void SingleKeyMode::leave() {
  if (set_) ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
  set_ = false;
}
