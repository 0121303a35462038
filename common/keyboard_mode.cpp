#include "keyboard_mode.h"

#include <unistd.h>

void ScreenKeyboardMode::enter() {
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
  handedBack_ = quieted_;
  leave();
}

void ScreenKeyboardMode::takeAgain() {
  if (handedBack_ || !quieted_) {
    enter();
  } else {
    quiet();
  }
  handedBack_ = false;
}
