#pragma once

// Code texts and keys shared by the encryption tests.

#include "encryption/format_constants.h"
#include "encryption/key_schedule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scrivlet::testing {

inline std::shared_ptr<const KeyMaterial> deriveOrFail(std::string_view codeText) {
  DerivationResult result = deriveKeyDigits(codeText);
  EXPECT_EQ(result.outcome, Derivation::Derived);
  return result.key;
}

inline const std::string& firstCodeText() {
  static const std::string text = "The quick brown fox jumps over the lazy dog 0123456789";
  return text;
}

inline const std::string& secondCodeText() {
  static const std::string text = "Pack my box with five dozen liquor jugs!\r\nSphinx of black quartz";
  return text;
}

inline std::shared_ptr<const KeyMaterial> firstKey() {
  static const auto key = deriveOrFail(firstCodeText());
  return key;
}

inline std::shared_ptr<const KeyMaterial> secondKey() {
  static const auto key = deriveOrFail(secondCodeText());
  return key;
}

/// Bytes that look like text but cover every byte value.
inline std::string patternedText(std::size_t length, unsigned seed = 7) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>((i * 31 + seed * 17 + (i >> 8) * 13) % 256);
  }
  return text;
}

/// A stripped code text of exactly 7910 characters whose block shuffle gives the
/// chosen shuffled characters: the inverse of the block shuffle.
inline std::string codeTextShufflingTo(const std::string& shuffled) {
  std::string stripped(7910, '?');
  for (std::size_t n = 0; n < 70; ++n) {
    for (std::size_t i = 1; i <= 113; ++i) {
      stripped[113 * n + format::BlockOrder[i] - 1] = shuffled[113 * n + i - 1];
    }
  }
  return stripped;
}

/// For each phase (1 to 4) of the bits-to-digits step, the one bit whose digit is 0.
inline unsigned char zeroDigitByte(std::size_t phase) {
  const auto& order = (phase == 1 || phase == 3) ? format::DigitOrderA : format::DigitOrderB;
  for (unsigned visit = 0; visit < 8; ++visit) {
    if (order[visit] == 0) {
      const unsigned bit = phase <= 2 ? visit : 7 - visit;
      return static_cast<unsigned char>(1U << bit);
    }
  }
  return 0;
}

/// A code text whose shuffled characters each give the digit 0 and nothing else,
/// except the first `ones` characters of phase 2, which give the digit 1.
inline std::string codeTextWithDigitsMostlyZero(std::size_t ones) {
  std::string shuffled(7910, 'z');
  for (std::size_t position = 0; position < 7650; ++position) {
    shuffled[position] = static_cast<char>(zeroDigitByte(position % 4 + 1));
  }
  // In phase 2 the digit 1 comes from the bit visited where DigitOrderB holds 1.
  unsigned char oneByte = 0;
  for (unsigned visit = 0; visit < 8; ++visit) {
    if (format::DigitOrderB[visit] == 1) {
      oneByte = static_cast<unsigned char>(1U << visit);
    }
  }
  for (std::size_t placed = 0, position = 1; placed < ones; ++placed, position += 4) {
    shuffled[position] = static_cast<char>(oneByte);
  }
  return codeTextShufflingTo(shuffled);
}

} // namespace scrivlet::testing
