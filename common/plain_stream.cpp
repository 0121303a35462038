/*
 * Gathers translated codes and line ends in one buffer, written when full or due. lineOpen_ tells
 * whether a cursor move must end the line first.
 */
#include "plain_stream.h"

void PlainStream::cellsWritten(int /*row*/, int /*column*/, std::string_view codes) {
  glyphs_.put(out_, codes);
  lineOpen_ = true;
  out_.flushWhenFull();
}

void PlainStream::lineEnded() {
  out_.add("\r\n");
  lineOpen_ = false;
  out_.flushWhenDue();
}

void PlainStream::lineWritten(int /*row*/, std::string_view codes) {
  // cellsWritten and lineEnded, without the calls between.
  glyphs_.put(out_, codes);
  out_.flushWhenFull();
  out_.add("\r\n");
  lineOpen_ = false;
  out_.flushWhenDue();
}

void PlainStream::cursorPlaced() {
  // A move right after a line end adds no second CR LF, so no empty line appears.
  if (!lineOpen_) return;
  out_.add("\r\n");
  lineOpen_ = false;
}

void PlainStream::bell() {
  out_.add("\a");
}

void PlainStream::restored(int /*cursorRow*/, int /*cursorColumn*/) {
  out_.flush();
}

void PlainStream::prepareForPlainWrites(int /*cursorRow*/, int /*cursorColumn*/) {
  // Pending bytes go first, so that output written past this buffer lands after them.
  out_.flush();
}

void PlainStream::suspend(int /*cursorRow*/, int /*cursorColumn*/) {
  out_.flush();
}
