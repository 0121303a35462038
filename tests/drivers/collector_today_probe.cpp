// Prints today's date key, so that a test can read it under a clock set by
// faketime.
#include <cstdio>

#include "date_window.h"

int main() {
  std::puts(todayKey().c_str());
}
