// The terminal behind the console, decided once at start from the standard
// output: a screen (screen_output.h), where the terminal's terminfo entry can
// address the cursor, else a plain stream (plain_stream.h). The console and
// the run speak to either through the same few notices (terminal_output.h).
//
// At a terminal, code page 437 goes out as UTF-8 when the locale's character
// set is UTF-8; otherwise nothing but ASCII is sent (glyph_output.h). A file
// or a pipe gets the code page 437 bytes as they stand. Output is gathered
// and written in large pieces (output_buffer.h), and always before the
// failure report and at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "glyph_output.h"
#include "terminal_output.h"

class Terminal {
 public:
  using Characters = ::Characters;
  using ModelRows = TerminalOutput::ModelRows;

  // The terminal of the standard output, as described above.
  static Terminal forStandardOutput();

  // A plain stream to the handle.
  static Terminal plainStreamTo(int handle, Characters characters);

  // Whether the console's scroll window stays the whole screen.
  bool keepsWholeWindow() const { return output_->keepsWholeWindow(); }
  void showModel(ModelRows rows) { output_->showModel(std::move(rows)); }
  // Whether the model's cells are ever drawn from (a plain stream: never).
  bool drawsFromModel() const { return output_->drawsFromModel(); }

  // What the console tells its terminal (terminal_output.h).
  void started() { output_->started(); }
  void cellWritten(int row, int column, std::uint8_t code) {
    const char byte = static_cast<char>(code);
    output_->cellsWritten(row, column, std::string_view(&byte, 1));
  }
  void cellsWritten(int row, int column, std::string_view codes) {
    output_->cellsWritten(row, column, codes);
  }
  void rowsBlanked(int first, int last) { output_->rowsBlanked(first, last); }
  void windowScrolled(int top, int bottom) { output_->windowScrolled(top, bottom); }
  void lineEnded() { output_->lineEnded(); }
  void lineWritten(int row, std::string_view codes) { output_->lineWritten(row, codes); }
  void cursorPlaced() { output_->cursorPlaced(); }
  void bell() { output_->bell(); }
  void restored(int cursorRow, int cursorColumn) { output_->restored(cursorRow, cursorColumn); }

  // Hands the screen over for plain writes from the cursor on: the scroll
  // region becomes the whole screen, so that a line end on the bottom row
  // scrolls everything. Afterwards the cursor is the terminal's own.
  void prepareForPlainWrites(int cursorRow, int cursorColumn) {
    output_->prepareForPlainWrites(cursorRow, cursorColumn);
  }

  // Job control and a change of the terminal's size, acted on at a safe point
  // of the run. suspend hands the terminal back as at the end, before the
  // process stops; resume takes it again and draws the model anew; resized
  // reads the new size and draws the model anew. Once the screen has been
  // handed over for plain writes, nothing is drawn again.
  void suspend(int cursorRow, int cursorColumn) { output_->suspend(cursorRow, cursorColumn); }
  void resume() { output_->resume(); }
  void resized() { output_->resized(); }

  // Writes bytes straight to the handle, unbuffered, after what is pending.
  void writeDirect(std::string_view bytes) { output_->writeDirect(bytes); }

  void flush() { output_->flush(); }

 private:
  explicit Terminal(std::unique_ptr<TerminalOutput> output) : output_(std::move(output)) {}

  std::unique_ptr<TerminalOutput> output_;
};
