#include "printable_run.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Not zero when any of the eight characters at the pointer is a control code:
// a byte is one when its top three bits are clear.
std::uint64_t controlMarks(const char* at) {
  constexpr std::uint64_t kTopBits = 0xE0E0E0E0E0E0E0E0u;
  constexpr std::uint64_t kLowBit = 0x0101010101010101u;
  constexpr std::uint64_t kHighBit = 0x8080808080808080u;
  std::uint64_t bytes;
  std::memcpy(&bytes, at, 8);
  const std::uint64_t top = bytes & kTopBits;  // a zero byte marks a control code
  return (top - kLowBit) & ~top & kHighBit;
}

#if defined(__SSE2__)
// The top three bits of each of the sixteen characters at the pointer: a
// zero byte marks a control code.
__m128i topBits16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xE0)));
}

// Bit i set where byte i of the sixteen is zero.
unsigned zeroMask16(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// Bit i set when character i of the sixteen at the pointer is a control code.
unsigned controlMask16(const char* at) {
  return zeroMask16(topBits16(at));
}

// Whether a text of sixteen characters or more holds no control code: the
// least top bits of all its pieces of sixteen, the last one overlapping,
// tested once.
bool allPrintable(const char* at, std::size_t size) {
  __m128i least = topBits16(at + size - 16);
  for (std::size_t piece = 0; piece + 16 < size; piece += 16) {
    least = _mm_min_epu8(least, topBits16(at + piece));
  }
  return zeroMask16(least) == 0;
}
#endif

}  // namespace

std::size_t printableRun(std::string_view text) {
  const char* at = text.data();
  const std::size_t size = text.size();
  std::size_t run = 0;
#if defined(__SSE2__)
  // Most texts hold no control code: one test settles them.
  if (size >= 16 && allPrintable(at, size)) return size;
  for (; run + 16 <= size; run += 16) {
    if (const unsigned mask = controlMask16(at + run); mask != 0) {
      return run + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  if (run < size && size >= 16) {
    // The last sixteen, overlapping those found printable already.
    const unsigned mask = controlMask16(at + size - 16);
    return mask == 0 ? size : size - 16 + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  // Below the first control code of a word no byte is marked wrongly, so on a
  // little-endian machine its lowest mark tells where it stands.
  constexpr bool kMarksInOrder = std::endian::native == std::endian::little;
  for (; run + 8 <= size; run += 8) {
    if (const std::uint64_t marks = controlMarks(at + run); marks != 0) {
      if constexpr (kMarksInOrder) {
        return run + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      }
      break;
    }
  }
  if (kMarksInOrder && run < size && size >= 8) {
    const std::uint64_t marks = controlMarks(at + size - 8);
    if (marks == 0) return size;
    return size - 8 + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
  while (run < size && static_cast<std::uint8_t>(at[run]) >= 32) ++run;
  return run;
}
