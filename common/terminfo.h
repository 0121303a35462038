// The terminfo database, through ncurses' low-level interface only (no curses
// screen management: its alternate screen would take the last screen away).
#pragma once

#include <string>

namespace terminfo {

// Loads the entry of $TERM for the handle; false when there is none.
bool load(int handle);

// A string capability ("cup", "csr", ...), or nullptr when the entry lacks it.
const char* text(const char* name);
bool flag(const char* name);
int number(const char* name);  // -1 when absent

// The bytes that send the capability with its parameters, padding removed.
std::string expand(const char* capability);
std::string expand(const char* capability, int first, int second);

}  // namespace terminfo
