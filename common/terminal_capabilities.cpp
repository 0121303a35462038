#include "terminal_capabilities.h"

#include <sys/ioctl.h>

#include <cstdint>

#include "cp437.h"
#include "terminfo.h"

namespace {

// A capability without parameters, expanded once: the echo sends some of
// these for every line.
std::string expanded(const char* name, std::string fallback = "") {
  const char* capability = terminfo::text(name);
  return capability ? terminfo::expand(capability) : fallback;
}

// A capability for one line or character: the one that takes a count (dl)
// with a count of 1, else the one of its own (dl1).
std::string expandedForOne(const char* single, const char* counted) {
  if (const char* capability = terminfo::text(counted)) return terminfo::expand(capability, 1, 0);
  return expanded(single);
}

// A capability with parameters, as the entry has it.
std::string raw(const char* name) {
  const char* capability = terminfo::text(name);
  return capability ? std::string(capability) : std::string();
}

}  // namespace

ScreenEntry readCapabilities() {
  ScreenEntry entry;
  if (terminfo::text("cup") == nullptr) return entry;
  entry.addressable = true;
  TerminalCapabilities& offered = entry.capabilities;
  offered.cursorAddress = raw("cup");
  offered.scrollRegion = raw("csr");
  offered.clearScreen = expanded("clear");
  offered.clearToScreenEnd = expanded("ed");
  offered.clearToLineEnd = expanded("el");
  offered.scrollForward = expanded("ind", "\n");
  offered.deleteLine = expandedForOne("dl1", "dl");
  offered.insertLine = expandedForOne("il1", "il");
  offered.enterInsertMode = expanded("smir");
  offered.exitInsertMode = expanded("rmir");
  // ich1 alone inserts a blank only on a terminal without an insert mode.
  offered.insertCharacter = terminfo::text("ich") || offered.enterInsertMode.empty()
                                ? expandedForOne("ich1", "ich")
                                : std::string();
  offered.hideCursor = expanded("civis");
  offered.showCursor = expanded("cnorm");
  offered.bell = expanded("bel", "\a");
  offered.plainAttributes = expanded("sgr0");
  offered.lastCellScrolls = terminfo::flag("am") && !terminfo::flag("xenl");
  return entry;
}

// acsc pairs each key (cp437.h) with the character that shows it there.
AlternateCharacters readAlternateCharacters() {
  AlternateCharacters set;
  const char* pairs = terminfo::text("acsc");
  std::string enter = expanded("smacs");
  std::string exit = expanded("rmacs");
  if (pairs == nullptr || enter.empty() || exit.empty()) return set;
  std::array<char, 128> shownBy{};
  for (const char* pair = pairs; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
    const auto key = static_cast<unsigned char>(pair[0]);
    if (key < shownBy.size()) shownBy[key] = pair[1];
  }
  for (int code = 0; code < 256; ++code) {
    const char key = cp437::alternateKey(static_cast<std::uint8_t>(code));
    if (key == 0) continue;
    const char shown = shownBy[static_cast<unsigned char>(key)];
    // Never a control code, C1 controls included: they are what this mode avoids.
    const auto byte = static_cast<unsigned char>(shown);
    if (byte < 32 || (byte >= 127 && byte < 160)) continue;
    set.shownBy[static_cast<std::size_t>(code)] = shown;
  }
  set.enter = std::move(enter);
  set.exit = std::move(exit);
  set.enable = expanded("enacs");
  return set;
}

TerminalSize readTerminalSize(int handle, TerminalSize known) {
  winsize size{};
  if (::ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  if (terminfo::number("lines") > 0 && terminfo::number("cols") > 0) {
    return {terminfo::number("lines"), terminfo::number("cols")};
  }
  return known;
}
