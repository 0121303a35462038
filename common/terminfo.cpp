#include "terminfo.h"

#include <curses.h>
#include <term.h>

namespace terminfo {
namespace {

std::string* collected = nullptr;

int collect(int byte) {
  *collected += static_cast<char>(byte);
  return byte;
}

std::string viaTputs(const char* sequence) {
  std::string bytes;
  if (sequence == nullptr) return bytes;
  collected = &bytes;
  tputs(sequence, 1, collect);  // drops the $<n> padding marks
  collected = nullptr;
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
  return viaTputs(capability);
}

std::string expand(const char* capability, int first, int second) {
  if (capability == nullptr) return {};
  return viaTputs(tiparm(capability, first, second));
}

}  // namespace terminfo
