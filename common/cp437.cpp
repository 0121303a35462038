/*
 * Translates a single code page 437 byte into Unicode, UTF-8, plain ASCII or a line-drawing key.
 * Code points come from two tables, with the byte itself used for the ASCII stretch between them;
 * the UTF-8 forms are derived from those code points once and then served from a shared table. The
 * two fallbacks for poorer terminals never look at code points. They sort the box-drawing range by
 * a mask of line arms, so that single, double and mixed glyphs of one shape share a branch, and
 * use strings or a switch for the other codes.
 */
#include "cp437.h"

#include <array>
#include <string>

namespace cp437 {
namespace {

// Codes 0 to 31, then 127 to 255; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> kLow{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code - 127, so 127 is entry 0 and 128 (Ç) is entry 1; 255 - 127 + 1 gives the 129
// entries.
constexpr std::array<char32_t, 129> kHigh{
    0x2302,                                                          // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// The box-drawing characters 179 to 218 by the arms their lines reach out with.
enum Arm : std::uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
constexpr std::uint8_t kFirstBox = 179;
constexpr std::uint8_t kLastBox = 218;
constexpr std::uint8_t kAll = kUp | kDown | kLeft | kRight;
// One mask per code, in code order, indexed by code - 179. Line style is left out: 201 (╔) and 218
// (┌) both hold kDown | kRight, which is 2 | 8 = 10.
constexpr std::array<std::uint8_t, kLastBox - kFirstBox + 1> kBoxArms{
    kUp | kDown,
    kUp | kDown | kLeft,
    kUp | kDown | kLeft,  // 179 │ ┤ ╡
    kUp | kDown | kLeft,
    kDown | kLeft,
    kDown | kLeft,  // 182 ╢ ╖ ╕
    kUp | kDown | kLeft,
    kUp | kDown,
    kDown | kLeft,  // 185 ╣ ║ ╗
    kUp | kLeft,
    kUp | kLeft,
    kUp | kLeft,  // 188 ╝ ╜ ╛
    kDown | kLeft,
    kUp | kRight,
    kUp | kLeft | kRight,  // 191 ┐ └ ┴
    kDown | kLeft | kRight,
    kUp | kDown | kRight,
    kLeft | kRight,  // 194 ┬ ├ ─
    kAll,
    kUp | kDown | kRight,
    kUp | kDown | kRight,  // 197 ┼ ╞ ╟
    kUp | kRight,
    kDown | kRight,
    kUp | kLeft | kRight,  // 200 ╚ ╔ ╩
    kDown | kLeft | kRight,
    kUp | kDown | kRight,
    kLeft | kRight,  // 203 ╦ ╠ ═
    kAll,
    kUp | kLeft | kRight,
    kUp | kLeft | kRight,  // 206 ╬ ╧ ╨
    kDown | kLeft | kRight,
    kDown | kLeft | kRight,
    kUp | kRight,  // 209 ╤ ╥ ╙
    kUp | kRight,
    kDown | kRight,
    kDown | kRight,  // 212 ╘ ╒ ╓
    kAll,
    kAll,
    kUp | kLeft,     // 215 ╫ ╪ ┘
    kDown | kRight,  // 218 ┌
};

bool isBox(std::uint8_t code) {
  return code >= kFirstBox && code <= kLastBox;
}

// Valid only after isBox has accepted the code, since the index is not checked here. For 186 it
// reads entry 7, kUp | kDown.
std::uint8_t arms(std::uint8_t code) {
  return kBoxArms[code - kFirstBox];
}

// Codes 0 to 31 and 127 to 255 (the box-drawing characters apart); '?' where
// no ASCII character comes near.
constexpr std::string_view kLowAscii = " \?\?\?\?\?\?*\?o\?\?\?\?\?*><|!\?\?-\?^v><\?-^v";
constexpr std::string_view kHighAscii =
    "\?"                   // 127 ⌂
    "CueaaaaceeeiiiAA"     // 128 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUc\?YPf"    // 144 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao\?--\?\?!<>"  // 160 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "###";                 // 176 ░ ▒ ▓
constexpr std::string_view kTopAscii =
    "#####"                         // 219 █ ▄ ▌ ▐ ▀
    "aB\?\?\?\?u\?\?\?\?\?\?\?e\?"  // 224 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><\?\?/~o..\?n2# ";  // 240 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
// A character lost or added in a string would shift the answers for the codes after it, so the
// lengths are checked at compile time: 32, 179 - 127 = 52 and 255 - 218 = 37.
static_assert(kLowAscii.size() == 32 && kHighAscii.size() == kFirstBox - 127 &&
              kTopAscii.size() == 255 - kLastBox);

// Writes one to three bytes, enough for the tables above, whose values all fit in 16 bits; a
// larger point would need a fourth byte. Example: 0x2551 (║) becomes E2 95 91.
std::string encode(char32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
  return bytes;
}

const std::array<std::string, 256>& encodedTable() {
  // Built on the first call and kept until the program ends, which is what lets utf8 return views
  // instead of copies.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> built;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code < 256; ++code)
      built[code] = encode(codePoint(static_cast<std::uint8_t>(code)));
    return built;
  }();
  return table;
}

}  // namespace

char32_t codePoint(std::uint8_t code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  // 127 belongs here and not to the ASCII branch: its glyph is the house, 0x2302.
  return kHigh[code - 127];
}

std::string_view utf8(std::uint8_t code) {
  return encodedTable()[code];
}

// The order of the tests matters: each table is indexed on the strength of the ranges already
// ruled out. For example, 130 (é) reads kHighAscii[3], 'e'.
char nearestAscii(std::uint8_t code) {
  if (code < 32) return kLowAscii[code];
  if (code < 127) return static_cast<char>(code);
  if (code < kFirstBox) return kHighAscii[code - 127];
  if (isBox(code)) {
    switch (arms(code)) {
      case kLeft | kRight:
        // 196 and 205 have the same mask, so the code itself has to tell the single line from the
        // double one.
        return code == kDoubleHorizontal ? '=' : '-';
      case kUp | kDown:
        return '|';
      default:
        return '+';
    }
  }
  // Codes from 219 up are all that remain, giving indexes 0 to 36.
  return kTopAscii[code - kLastBox - 1];
}

char alternateKey(std::uint8_t code) {
  if (isBox(code)) {
    switch (arms(code)) {
      case kLeft | kRight:
        return 'q';
      case kUp | kDown:
        return 'x';
      case kDown | kRight:
        return 'l';
      case kDown | kLeft:
        return 'k';
      case kUp | kRight:
        return 'm';
      case kUp | kLeft:
        return 'j';
      case kUp | kDown | kRight:
        return 't';
      case kUp | kDown | kLeft:
        return 'u';
      case kUp | kLeft | kRight:
        return 'v';
      case kDown | kLeft | kRight:
        return 'w';
      // The cases above cover each two-arm and three-arm mask, which leaves only kAll, the
      // crossings.
      default:
        return 'n';
    }
  }
  switch (code) {
    case 176:  // ░
    case 177:  // ▒
    case 178:  // ▓
      return 'a';
    case 219:
      // This is the digit character, not the zero value that the default returns for no key.
      return '0';  // █
    case 241:
      return 'g';  // ±
    case 242:
      return 'z';  // ≥
    case 243:
      return 'y';  // ≤
    case 248:
      return 'f';  // °
    case 250:
      return '~';  // ·
    default:
      return 0;
  }
}

}  // namespace cp437
