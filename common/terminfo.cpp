#include "terminfo.h"

#include <curses.h>
#include <term.h>

namespace terminfo {
namespace {

// The sequence without its padding marks ($<5>, $<50/>, $<2*>): tputs would
// turn them into NUL bytes for the terminals of old that needed time after a
// capability; a terminal of today wants none, and a sysop on a slow line
// wants the bytes even less.
std::string withoutPadding(const char* sequence) {
  std::string bytes;
  if (sequence == nullptr) return bytes;
  for (const char* at = sequence; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* close = at + 2;
      while (*close != '\0' && *close != '>') ++close;
      if (*close == '>') {
        at = close;
        continue;
      }
    }
    bytes += *at;
  }
  return bytes;
}

}  // namespace

bool load(int handle) {
  int status = 0;
  return setupterm(nullptr, handle, &status) == OK && status == 1;
}

const char* text(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool flag(const char* name) {
  return tigetflag(name) > 0;
}

int number(const char* name) {
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

std::string expand(const char* capability) {
  return withoutPadding(capability);
}

std::string expand(const char* capability, int first, int second) {
  if (capability == nullptr) return {};
  return withoutPadding(tiparm(capability, first, second));
}

}  // namespace terminfo
