#pragma once

// Key material from a code text: a fixed, deterministic schedule, so the same code
// text (blanks and line breaks aside) gives the same digits in every run and every
// build, and a document written under a code can be read back under it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace scrivlet {

/// Number of digits of one derivation (N).
inline constexpr std::size_t kKeyDigitCount = 61440;

/// The digits 0 to 7 at positions 1 to 2N (the N derived digits twice in a row);
/// position 0 always holds 0. Immutable once derived.
class KeyMaterial {
public:
  using Digits = std::array<std::uint8_t, 2 * kKeyDigitCount + 1>;

  explicit KeyMaterial(const Digits& digits) : m_digits(digits) {}

  std::uint8_t digit(std::size_t position) const { return m_digits[position]; }
  const Digits& digits() const { return m_digits; }

private:
  Digits m_digits;
};

/// How a derivation ended.
enum class Derivation {
  Derived,          ///< key material in the result
  NoCode,           ///< no non-blank character
  TooFewCharacters, ///< fewer than 30 non-blank characters
  NoUsableDigits,   ///< the characters give no key digits, or only the digit 0
};

struct DerivationResult {
  Derivation outcome = Derivation::NoCode;
  std::shared_ptr<const KeyMaterial> key; ///< set only when Derived
};

/// Derives the key material from a 1251 code text (lines joined by CR LF).
/// Blanks are space, CR and LF; only the first 13000 characters count.
DerivationResult deriveKeyDigits(std::string_view codeText);

} // namespace scrivlet
