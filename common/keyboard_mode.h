// The keyboard's two modes of a run, set and given back here alone.
//
// While a run shows its screen (ScreenKeyboardMode): keys typed are not echoed
// onto the screen, where they would also move the cursor behind the
// renderer's back; the break key, whose signal the run ignores, throws no
// output away that is still on its way to the terminal; and output goes out
// as sent, without the line discipline's processing, since the renderer
// addresses every move itself. A run in the background leaves the mode alone.
#pragma once

#include <termios.h>

class ScreenKeyboardMode {
 public:
  explicit ScreenKeyboardMode(int handle) : handle_(handle) {}

  // The quiet mode over the mode found now.
  void enter();
  // The mode found given back: at the end, and before a stop.
  void leave();
  // Before a stop of the run's own: the mode given back, and noted so.
  void handBack();
  // Once the run goes on: after a stop of its own, the shell's mode is read
  // anew; after one that someone else made, the mode found at start stays
  // the one to give back, and the quiet mode is set over it again.
  void takeAgain();

 private:
  void quiet();

  int handle_;
  termios found_{};
  bool quieted_ = false;
  bool handedBack_ = false;
};

// The return prompt's wait (keyboard.h): single keys without echo, the
// interrupt key counting as a key, over the mode found; nothing where
// standard input has no mode. Given back when it goes.
class SingleKeyMode {
 public:
  SingleKeyMode() { enter(); }
  ~SingleKeyMode() { leave(); }
  SingleKeyMode(const SingleKeyMode&) = delete;
  SingleKeyMode& operator=(const SingleKeyMode&) = delete;

  void enter();
  void leave();

 private:
  termios found_{};
  bool set_ = false;
};
