// The one place where the console's character codes become the bytes a
// stream or a terminal is sent: code page 437 as it stands (a file, a pipe),
// as UTF-8 (a terminal under a UTF-8 locale), or as ASCII alone, the line
// drawing through the terminal's alternate character set where it has one and
// every other code above 127 as its nearest ASCII (cp437.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "output_buffer.h"

// How the codes of the model go out.
enum class Characters { kCodePage437, kUtf8, kAscii };

// A terminal's alternate character set, for ASCII output: the sequences that
// switch it on and off, and per code the byte that shows it there (0: none).
struct AlternateCharacters {
  std::string enable;  // sent once, where the terminal asks for it
  std::string enter;
  std::string exit;
  std::array<char, 256> shownBy{};
};

class GlyphOutput {
 public:
  explicit GlyphOutput(Characters characters, AlternateCharacters alternate = {})
      : characters_(characters), alternate_(std::move(alternate)) {}

  // Appends the bytes that show the codes.
  void put(OutputBuffer& out, std::string_view codes) {
    if (characters_ == Characters::kCodePage437) {
      out.add(codes);  // a file or a pipe: the echo of a long log comes this way
    } else {
      translate(out, codes);
    }
  }
  void put(OutputBuffer& out, std::uint8_t code);
  // Appends what leaves the alternate character set, where it is on.
  void leaveAlternateCharacters(OutputBuffer& out);

  const std::string& enableAlternateCharacters() const { return alternate_.enable; }

 private:
  void translate(OutputBuffer& out, std::string_view codes);

  Characters characters_;
  AlternateCharacters alternate_;
  bool alternateOn_ = false;
};
