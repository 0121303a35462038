// What a screen's terminfo entry offers, read once at start into a plain
// value, and the screen's size, read again at every change.
#pragma once

#include <string>

#include "glyph_output.h"
#include "screen_size.h"

struct TerminalCapabilities {
  // With parameters: expanded at each use. The cursor address is always there.
  std::string cursorAddress;
  std::string scrollRegion;  // empty when absent
  // Without parameters (or with a count of 1), sent as they are; empty when absent.
  std::string clearScreen;
  std::string clearToScreenEnd;
  std::string clearToLineEnd;
  std::string scrollForward = "\n";
  std::string deleteLine;
  std::string insertLine;
  std::string insertCharacter;  // one blank at the cursor, the rest of the row moving right
  std::string enterInsertMode;
  std::string exitInsertMode;
  std::string hideCursor;
  std::string showCursor;
  std::string bell = "\a";
  std::string plainAttributes;
  bool lastCellScrolls = false;  // auto margins without the pending-wrap state
};

// The capabilities of the entry that terminfo::load found; false in
// addressable when it cannot address the cursor (TERM=dumb), where the
// terminal gets plain lines.
struct ScreenEntry {
  bool addressable = false;
  TerminalCapabilities capabilities;
};
ScreenEntry readCapabilities();

// The alternate character set of the loaded entry, for a terminal that takes
// no more than ASCII; empty where it has none.
AlternateCharacters readAlternateCharacters();

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
};
// The size of the terminal on the handle, else its entry's, else the size known.
TerminalSize readTerminalSize(int handle, TerminalSize known);
