#pragma once

// The fixed constants of the key schedule and of the encrypted document format.
//
// Every ".zek5" file ever written depends on these values: the key digits that a
// code text gives, the sealed code check and type field of every header, and every
// enciphered body are made with them. Changing any one of them, in any build, makes
// every stored document unreadable under its own code. They may never change.
//
// The known-answer test (tests/encryption/known_answer_test.cpp) freezes them: it
// derives a key from a fixed code text and compares the SHA-256 of the files written
// for a few texts with recorded values, so any change to a constant or to the
// algorithm fails the build's tests.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scrivlet::format {

/// The block shuffle of the key schedule: entry i (1 to 113) names the character of
/// a block of 113 stripped code characters that becomes character i of the shuffled
/// block. An arrangement of 1 to 113; entry 0 is unused (positions count from 1).
inline constexpr std::array<std::uint8_t, 114> BlockOrder = {
    0,
    67,  45,  103, 105, 47,  23,  44,  90,  14,  22,  58,  38,  62,  94,  84,  113, 13,  34,  101, 5,
    20,  64,  21,  63,  111, 32,  10,  50,  19,  88,  80,  89,  77,  26,  95,  81,  109, 51,  71,  41,
    87,  29,  97,  17,  108, 73,  96,  3,   25,  107, 37,  60,  6,   92,  40,  46,  61,  78,  93,  72,
    18,  59,  102, 98,  82,  106, 4,   86,  75,  69,  100, 104, 83,  74,  28,  53,  43,  49,  36,  66,
    68,  16,  30,  35,  99,  27,  110, 76,  79,  15,  31,  55,  65,  56,  42,  70,  9,   2,   11,  57,
    24,  48,  12,  91,  52,  1,   7,   33,  85,  54,  112, 39,  8,
};

/// The digit for visit k (0 to 7) of a byte's bits in phases 1 and 3 of the key
/// schedule. An arrangement of 0 to 7.
inline constexpr std::array<std::uint8_t, 8> DigitOrderA = {3, 4, 6, 7, 0, 1, 2, 5};

/// The digit for visit k (0 to 7) of a byte's bits in phases 2 and 4 of the key
/// schedule. An arrangement of 0 to 7.
inline constexpr std::array<std::uint8_t, 8> DigitOrderB = {5, 3, 7, 6, 4, 2, 1, 0};

/// The plain code check at offsets 0 to 9 of every header; once sealed, it tells on
/// opening whether the key in force comes from the code the file was written under.
inline constexpr std::array<unsigned char, 10> CodeCheck = {
    0x82, 0xD6, 0x06, 0xCE, 0xE3, 0xEC, 0xA3, 0x63, 0x3F, 0xA0,
};

/// Position in the key digits where the run sealing the code check begins. The run
/// takes 240 digits (450 for a short document): positions 14081 to 14530 at most.
inline constexpr std::size_t CheckSealStart = 14081;

/// Position in the key digits where the run sealing offsets 0 to 16 of the header
/// begins: positions 59741 to 59757, apart from the code check's run.
inline constexpr std::size_t TypeSealStart = 59741;

/// The plain signature at offsets 17 to 24 of every encrypted document.
inline constexpr std::array<unsigned char, 8> FileSignature = {
    0xDD, 0x6A, 0x97, 0x2C, 0xF3, 0x9E, 0x6D, 0xA8,
};

/// Where the plain signature starts in the header.
inline constexpr std::size_t FileSignatureOffset = 17;

/// True when the first bytes of a file carry the plain signature, whatever code
/// sealed the rest of the header; bytes that end before the signature does never do.
inline bool carriesFileSignature(std::span<const unsigned char> head) {
  if (head.size() < FileSignatureOffset + FileSignature.size()) {
    return false;
  }
  return std::equal(FileSignature.begin(), FileSignature.end(), head.begin() + FileSignatureOffset);
}

} // namespace scrivlet::format
