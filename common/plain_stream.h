// The plain stream: a file, a pipe, or a terminal that cannot address its
// cursor (TERM=dumb, an unknown TERM). The characters printed go out as they
// are, each line end as CR LF; a line left for another row by a cursor move
// ends with CR LF too, so that each screen row stands on a line of its own.
// Nothing is cleared, scrolled or drawn again.
#pragma once

#include "glyph_output.h"
#include "output_buffer.h"
#include "terminal_output.h"

class PlainStream final : public TerminalOutput {
 public:
  PlainStream(int handle, Characters characters) : out_(handle), glyphs_(characters) {}

  void showModel(ModelRows) override {}
  bool drawsFromModel() const override { return false; }
  bool keepsWholeWindow() const override { return true; }

  void started() override {}
  void cellsWritten(int row, int column, std::string_view codes) override;
  void rowsBlanked(int, int) override {}
  void windowScrolled(int, int) override {}
  void lineEnded() override;
  void lineWritten(int row, std::string_view codes) override;
  void cursorPlaced() override;
  void bell() override;
  void restored(int cursorRow, int cursorColumn) override;

  void prepareForPlainWrites(int cursorRow, int cursorColumn) override;
  void suspend(int cursorRow, int cursorColumn) override;
  void resume() override {}
  void resized() override {}
  void writeDirect(std::string_view bytes) override { out_.writeDirect(bytes); }
  void flush() override { out_.flush(); }

 private:
  OutputBuffer out_;
  GlyphOutput glyphs_;
  bool lineOpen_ = false;  // whether the current line holds anything
};
