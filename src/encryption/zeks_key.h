#pragma once

// The key of a ".zeks" file: Argon2id over the code text's password, then two subkeys,
// one for the header's MAC and one for the body's stream. A key carries the salt and
// parameters it was derived with, so a re-save under the same code can reuse it
// without running Argon2id again.

#include "encryption/key_schedule.h"
#include "encryption/secret_bytes.h"
#include "encryption/zeks_format_constants.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace scrivlet {

using ZeksSalt = std::array<unsigned char, zeks::kSaltSize>;

/// Argon2id's cost, as a header stores it.
struct ZeksKdfParameters {
  std::uint32_t passes = zeks::kDefaultPasses;
  std::uint64_t memoryBytes = zeks::kDefaultMemory; ///< a multiple of 1024

  friend bool operator==(const ZeksKdfParameters&, const ZeksKdfParameters&) = default;
};

/// The two subkeys of a file, in guarded memory, with the salt and parameters they
/// came from. Immutable once derived.
class ZeksKey {
public:
  /// Derives the key from password bytes. The parameters must lie within libsodium's
  /// limits (callers check a header's first). Throws std::bad_alloc when Argon2id
  /// cannot have its memory. The master key lives in guarded memory and is wiped
  /// before this returns.
  static std::shared_ptr<const ZeksKey> derive(std::span<const unsigned char> password, const ZeksSalt& salt,
                                               const ZeksKdfParameters& parameters);

  const ZeksSalt& salt() const { return m_salt; }
  const ZeksKdfParameters& parameters() const { return m_parameters; }
  std::span<const unsigned char, zeks::kKeySize> headerKey() const;
  std::span<const unsigned char, zeks::kKeySize> bodyKey() const;

  /// True when a file's header names this key's salt and parameters.
  bool derivedWith(const ZeksSalt& salt, const ZeksKdfParameters& parameters) const {
    return salt == m_salt && parameters == m_parameters;
  }

private:
  ZeksKey(const ZeksSalt& salt, const ZeksKdfParameters& parameters);

  ZeksSalt m_salt;
  ZeksKdfParameters m_parameters;
  SecretBytes m_subkeys; ///< header key, then body key
};

/// A fresh random salt, one per new key.
ZeksSalt freshZeksSalt();

struct ZeksKeyResult {
  Derivation outcome = Derivation::NoCode; ///< Derived, NoCode or TooFewCharacters
  std::shared_ptr<const ZeksKey> key;      ///< set only when Derived
};

/// Derives the key of a 1251 code text. The password is the code text cut to 13000
/// characters with its blanks removed, as the ".zek5" schedule begins; it needs at
/// least 30 characters. The working copy is wiped before this returns.
ZeksKeyResult deriveZeksKey(std::string_view codeText, const ZeksSalt& salt, const ZeksKdfParameters& parameters);

} // namespace scrivlet
