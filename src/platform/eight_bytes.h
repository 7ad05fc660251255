#pragma once

// Scans of text eight bytes at a time: a 64-bit word of bytes, and masks of which of
// them equal a given byte, with no branch per byte.

#include <cstdint>
#include <cstring>

namespace scrivlet {

/// Eight bytes from at (any alignment), as one word.
inline std::uint64_t loadEightBytes(const char* at) {
  std::uint64_t eight = 0;
  std::memcpy(&eight, at, sizeof eight);
  return eight;
}

/// A word whose eight bytes are all byte.
constexpr std::uint64_t everyByteIs(unsigned char byte) {
  return 0x0101010101010101U * byte;
}

/// The high bit of each of the eight bytes that equals the pattern's byte, exactly
/// (pattern: everyByteIs).
inline std::uint64_t bytesEqualTo(std::uint64_t eight, std::uint64_t pattern) {
  constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FU;
  const std::uint64_t differ = eight ^ pattern;
  return ~(((differ & kLowSevenBits) + kLowSevenBits) | differ | kLowSevenBits);
}

} // namespace scrivlet
