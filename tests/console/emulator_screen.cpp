/*
 * Plays a terminal with libvterm and reads back its screen, cursor and replies. During feed() the
 * library calls noteProperty and keepAnswer, which write into the object's members, while rows()
 * and the cursor positions are asked of the library at each call. The terminal keeps its state
 * between feeds, so output may come in pieces.
 */
#include "emulator_screen.h"

#include <vterm.h>

namespace console_testing {
namespace {

// For example, U+2500 takes the three-byte branch and becomes E2 94 80.
void appendUtf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

int noteProperty(VTermProp property, VTermValue* value, void* user) {
  if (property == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean != 0;
  return 1;
}

void keepAnswer(const char* bytes, size_t length, void* user) {
  static_cast<std::string*>(user)->append(bytes, length);
}

const VTermScreenCallbacks kCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = noteProperty,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

EmulatorScreen::EmulatorScreen(int columns, int rows, bool utf8)
    : terminal_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(terminal_, utf8 ? 1 : 0);
  // The library keeps the addresses of answers_ and, below, cursorVisible_, so the object must
  // stay where it was built.
  vterm_output_set_callback(terminal_, keepAnswer, &answers_);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, &cursorVisible_);
  // Needed before the screen is used, and placed after the callbacks so that the properties it
  // sets reach cursorVisible_.
  vterm_screen_reset(screen_, 1);
}

EmulatorScreen::~EmulatorScreen() {
  vterm_free(terminal_);
}

void EmulatorScreen::feed(std::string_view bytes) {
  vterm_input_write(terminal_, bytes.data(), bytes.size());
}

std::vector<std::string> EmulatorScreen::rows() const {
  std::vector<std::string> shown;
  for (int row = 0; row < rows_; ++row) {
    std::string line;
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      // A cell never written holds 0 and counts as a blank, so it compares equal to a written
      // space.
      appendUtf8(line, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    shown.push_back(line);
  }
  return shown;
}

// libvterm counts from 0, the console from 1.
int EmulatorScreen::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

int EmulatorScreen::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col + 1;
}

}  // namespace console_testing
