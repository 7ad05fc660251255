#pragma once

// The code text as ".zeks" keys come from it: its password, held in guarded memory
// for as long as the code is set, and the key derived last under it, so that opening
// a file and saving it again runs Argon2id once, not at every save.

#include "encryption/secret_bytes.h"
#include "encryption/zeks_key.h"

#include <memory>
#include <string_view>

namespace scrivlet {

class ZeksCode {
public:
  /// The password of a code text's 1251 bytes: cut to 13000 characters, blanks
  /// removed, as the ".zek5" key schedule begins. exactIn1251 says whether every
  /// character of the text the user typed has a 1251 byte; a code text that lost
  /// one to '?' derives no ".zeks" key.
  ZeksCode(std::string_view codeText, bool exactIn1251);

  /// False for a code text with a character that 1251 lacks.
  bool isUsable() const { return m_exactIn1251; }

  /// The key kept from the last derivation when it was made with this salt and
  /// these parameters; nothing otherwise.
  std::shared_ptr<const ZeksKey> keptKeyFor(const ZeksSalt& salt, const ZeksKdfParameters& parameters) const;

  /// The key kept from the last derivation, whatever its salt; nothing before the
  /// first. A save reuses it: each file still gets a stream header of its own.
  std::shared_ptr<const ZeksKey> keptKey() const { return m_keptKey; }

  /// Derives a key from the password. Only reads the code, so it may run on another
  /// thread while the window goes on; keep() the result afterwards on the window's.
  std::shared_ptr<const ZeksKey> derive(const ZeksSalt& salt, const ZeksKdfParameters& parameters) const;

  /// Keeps a key derived under this code for the next open or save.
  void keep(std::shared_ptr<const ZeksKey> key) { m_keptKey = std::move(key); }

private:
  SecretBytes m_password;      ///< room for the longest password; the front holds it
  std::size_t m_passwordLength; ///< how much of m_password is the password
  bool m_exactIn1251;
  std::shared_ptr<const ZeksKey> m_keptKey;
};

} // namespace scrivlet
