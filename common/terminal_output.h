// The few notices the console gives its terminal, and the run's requests to
// it, as each kind of output takes them: the screen (screen_output.h) and the
// plain stream (plain_stream.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;

  // A read-only view of the model: the kScreenColumns character codes of a
  // screen row, for a row the terminal must draw from the model itself.
  using ModelRows = std::function<std::string_view(int row)>;
  virtual void showModel(ModelRows rows) = 0;
  // Whether the output ever draws from the model; a console on one that
  // never does need not keep its cells.
  virtual bool drawsFromModel() const = 0;

  // Whether the console's scroll window stays the whole screen, so that
  // lines simply follow each other.
  virtual bool keepsWholeWindow() const = 0;

  // What the console tells its terminal.
  virtual void started() = 0;
  // A run of cells written on one row from the column on.
  virtual void cellsWritten(int row, int column, std::string_view codes) = 0;
  // Rows first to last have become blank.
  virtual void rowsBlanked(int first, int last) = 0;
  virtual void windowScrolled(int top, int bottom) = 0;
  virtual void lineEnded() = 0;
  // A line written from column 1 and then ended, in one notice: sent only to
  // an output that keeps the whole window and never draws from the model,
  // which takes no notice of the window's scrolling. The echo of a long log
  // sends one a record.
  virtual void lineWritten(int row, std::string_view codes) {
    cellsWritten(row, 1, codes);
    lineEnded();
  }
  virtual void cursorPlaced() = 0;
  virtual void bell() = 0;
  virtual void restored(int cursorRow, int cursorColumn) = 0;

  // What the run asks of it (terminal.h).
  virtual void prepareForPlainWrites(int cursorRow, int cursorColumn) = 0;
  virtual void suspend(int cursorRow, int cursorColumn) = 0;
  virtual void resume() = 0;
  virtual void resized() = 0;
  virtual void writeDirect(std::string_view bytes) = 0;
  virtual void flush() = 0;
};
