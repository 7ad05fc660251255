#pragma once

// Key material from a code text: a fixed, deterministic schedule, so the same code
// text (blanks and line breaks aside) gives the same digits in every run and every
// build, and a document written under a code can be read back under it.

#include "encryption/secret_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

namespace scrivlet {

/// Number of digits of one derivation (N).
inline constexpr std::size_t kKeyDigitCount = 61440;

/// The digits 0 to 7 at positions 1 to 2N (the N derived digits twice in a row);
/// position 0 always holds 0. Immutable once derived. The digits live in guarded
/// memory (SecretBytes): kept out of swap and core dumps where the system allows it,
/// and wiped when the last holder of the key lets it go.
class KeyMaterial {
public:
  using Digits = std::array<std::uint8_t, 2 * kKeyDigitCount + 1>;

  /// All digits 0 until the derivation fills them. Throws std::bad_alloc when the
  /// guarded memory cannot be had.
  KeyMaterial() : m_storage(sizeof(Digits)), m_digits(new (m_storage.bytes().data()) Digits{}) {}
  KeyMaterial(const KeyMaterial&) = delete;
  KeyMaterial& operator=(const KeyMaterial&) = delete;

  std::uint8_t digit(std::size_t position) const { return (*m_digits)[position]; }
  const Digits& digits() const { return *m_digits; }

private:
  friend struct DerivationResult deriveKeyDigits(std::string_view codeText);

  SecretBytes m_storage;
  Digits* m_digits; ///< the digits, placed in m_storage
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
/// Blanks are space, CR and LF; only the first 13000 characters count. Every working
/// copy of the code text and every intermediate digit is wiped before it returns, on
/// every way out; the caller's code text is the caller's to wipe.
DerivationResult deriveKeyDigits(std::string_view codeText);

} // namespace scrivlet
