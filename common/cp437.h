// Code page 437: the characters of the programs' texts, their Unicode
// equivalents for a terminal that speaks UTF-8, and what stands for them on a
// terminal that shows no more than ASCII and, perhaps, line drawing.
#pragma once

#include <cstdint>
#include <string_view>

namespace cp437 {

// The UTF-8 form of the glyph a PC screen shows for the code: the symbols of
// codes 1 to 31 and 127 included; code 0 shows as a blank.
std::string_view utf8(std::uint8_t code);

// The Unicode code point of that glyph.
char32_t codePoint(std::uint8_t code);

// The printable ASCII character (32 to 126) nearest to the glyph: the letter
// without its accent, '+', '-', '=' and '|' for the box-drawing characters,
// '?' where nothing is near. Codes 32 to 126 are themselves.
char nearestAscii(std::uint8_t code);

// The glyph's key in a terminal's alternate character set, as terminfo's acsc
// names them ('q' a horizontal line, 'l' an upper-left corner, 'a' a
// checkerboard, ...); 0 for a glyph that the set has no shape for. Double and
// single lines get the set's one line.
char alternateKey(std::uint8_t code);

inline constexpr std::uint8_t kDoubleTopLeft = 201;      // ╔
inline constexpr std::uint8_t kDoubleTopRight = 187;     // ╗
inline constexpr std::uint8_t kDoubleBottomLeft = 200;   // ╚
inline constexpr std::uint8_t kDoubleBottomRight = 188;  // ╝
inline constexpr std::uint8_t kDoubleVertical = 186;     // ║
inline constexpr std::uint8_t kDoubleHorizontal = 205;   // ═

}  // namespace cp437
