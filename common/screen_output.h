// The screen: a terminal whose terminfo entry can address the cursor, shown
// by the painter (screen_painter.h) for as long as the run holds it. Until
// it is handed back, keys typed are not echoed (keyboard_mode.h). A stop
// from the keyboard hands it back as at the end; the continue takes it again
// and draws the model anew, as a change of size does; once the screen has
// been handed over for plain writes, nothing is drawn again.
#pragma once

#include "glyph_output.h"
#include "keyboard_mode.h"
#include "output_buffer.h"
#include "screen_painter.h"
#include "terminal_capabilities.h"
#include "terminal_output.h"

class ScreenOutput final : public TerminalOutput {
 public:
  ScreenOutput(int handle, TerminalCapabilities offered, GlyphOutput glyphs);
  ScreenOutput(const ScreenOutput&) = delete;
  ScreenOutput& operator=(const ScreenOutput&) = delete;

  void showModel(ModelRows rows) override { painter_.showModel(std::move(rows)); }
  bool drawsFromModel() const override { return true; }
  bool keepsWholeWindow() const override { return false; }

  void started() override;
  void cellsWritten(int row, int column, std::string_view codes) override;
  void rowsBlanked(int first, int last) override;
  void windowScrolled(int top, int bottom) override;
  void lineEnded() override { out_.flushWhenDue(); }
  void cursorPlaced() override {}
  void bell() override { out_.add(offered_.bell); }
  void restored(int cursorRow, int cursorColumn) override;

  void prepareForPlainWrites(int cursorRow, int cursorColumn) override;
  void suspend(int cursorRow, int cursorColumn) override;
  void resume() override;
  void resized() override;
  void writeDirect(std::string_view bytes) override { out_.writeDirect(bytes); }
  void flush() override { out_.flush(); }

 private:
  void readSize();
  void takeScreen();
  void handBack(int cursorRow, int cursorColumn);
  bool held() const { return started_ && !ended_; }

  const TerminalCapabilities offered_;
  OutputBuffer out_;
  GlyphOutput glyphs_;
  ScreenPainter painter_;
  ScreenKeyboardMode keyboard_;
  bool started_ = false;
  bool ended_ = false;
  bool handedOver_ = false;  // for plain writes, until the console writes again
};
