/*
 * Turns codes into bytes: translate copies each stretch of printable ASCII whole and passes any
 * other code to the single-code put. Both share alternateOn_, so a switching sequence goes out
 * only where the character set changes.
 */
#include "glyph_output.h"

#include <algorithm>

#include "cp437.h"

namespace {

bool isPrintableAscii(char code) {
  return code >= 32 && code < 127;
}

}  // namespace

void GlyphOutput::translate(OutputBuffer& out, std::string_view codes) {
  while (!codes.empty()) {
    const std::size_t ascii = static_cast<std::size_t>(
        std::find_if_not(codes.begin(), codes.end(), isPrintableAscii) - codes.begin());
    if (ascii > 0) {
      // Left on, the alternate set could show some of these letters as line drawing.
      leaveAlternateCharacters(out);
      out.add(codes.substr(0, ascii));
      codes.remove_prefix(ascii);
      continue;
    }
    put(out, static_cast<std::uint8_t>(codes.front()));
    codes.remove_prefix(1);
  }
}

void GlyphOutput::put(OutputBuffer& out, std::uint8_t code) {
  switch (characters_) {
    case Characters::kCodePage437:
      out.add(static_cast<char>(code));
      return;
    case Characters::kUtf8:
      out.add(cp437::utf8(code));
      return;
    case Characters::kAscii:
      if (const char shown = alternate_.shownBy[code]; shown != 0) {
        // Two such codes in a row send enter once; exit waits until something outside the set
        // follows.
        if (!alternateOn_) out.add(alternate_.enter);
        alternateOn_ = true;
        out.add(shown);
      } else {
        leaveAlternateCharacters(out);
        out.add(cp437::nearestAscii(code));
      }
      return;
  }
}

void GlyphOutput::leaveAlternateCharacters(OutputBuffer& out) {
  if (alternateOn_) out.add(alternate_.exit);
  alternateOn_ = false;
}
