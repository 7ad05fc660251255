/*
 * Turns password bytes into a ZeksKey in two steps: Argon2id makes a master key from password and
 * salt, and libsodium's key derivation splits that into a header subkey and a body subkey. Only
 * the subkeys outlive the derivation. deriveZeksKey puts the cut, the blank removal and the length
 * checks in front of ZeksKey::derive, which checks no length itself.
 */
#include "encryption/zeks_key.h"

#include "encryption/key_schedule_steps.h"

#include <sodium.h>

#include <new>
#include <string>

namespace scrivlet {

static_assert(zeks::kSaltSize == crypto_pwhash_argon2id_SALTBYTES);
static_assert(zeks::kKeySize == crypto_kdf_KEYBYTES);
static_assert(sizeof zeks::kSubkeyContext == crypto_kdf_CONTEXTBYTES);

ZeksKey::ZeksKey(const ZeksSalt& salt, const ZeksKdfParameters& parameters)
    : m_salt(salt), m_parameters(parameters), m_subkeys(2 * zeks::kKeySize) {}

std::span<const unsigned char, zeks::kKeySize> ZeksKey::headerKey() const {
  return m_subkeys.bytes().subspan<0, zeks::kKeySize>();
}

std::span<const unsigned char, zeks::kKeySize> ZeksKey::bodyKey() const {
  return m_subkeys.bytes().subspan<zeks::kKeySize, zeks::kKeySize>();
}

std::shared_ptr<const ZeksKey> ZeksKey::derive(std::span<const unsigned char> password, const ZeksSalt& salt,
                                               const ZeksKdfParameters& parameters) {
  initializeSodium();
  // The constructor is private, so std::make_shared could not call it. The key stays non-const
  // here until its subkeys are filled in.
  std::shared_ptr<ZeksKey> key(new ZeksKey(salt, parameters));
  SecretBytes master(zeks::kKeySize);
  if (crypto_pwhash(master.bytes().data(), master.bytes().size(), reinterpret_cast<const char*>(password.data()),
                    password.size(), salt.data(), parameters.passes, static_cast<std::size_t>(parameters.memoryBytes),
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::bad_alloc();
  }
  const auto subkeys = key->m_subkeys.bytes();
  crypto_kdf_derive_from_key(subkeys.data(), zeks::kKeySize, zeks::kHeaderMacSubkeyId, zeks::kSubkeyContext.data(),
                             master.bytes().data());
  // Another id under the same master key and context gives an independent subkey, stored in bytes
  // 32 to 63, where bodyKey looks.
  crypto_kdf_derive_from_key(subkeys.data() + zeks::kKeySize, zeks::kKeySize, zeks::kBodySubkeyId,
                             zeks::kSubkeyContext.data(), master.bytes().data());
  return key;
}

ZeksSalt freshZeksSalt() {
  initializeSodium();
  ZeksSalt salt{};
  randombytes_buf(salt.data(), salt.size());
  return salt;
}

ZeksKeyResult deriveZeksKey(std::string_view codeText, const ZeksSalt& salt, const ZeksKdfParameters& parameters) {
  std::string password = key_schedule::stripBlanks(codeText.substr(0, key_schedule::kCodeTextLimit));
  const WipeOnExit wipe(password);
  if (password.empty()) {
    return {Derivation::NoCode, nullptr};
  }
  // Counted after the blanks are gone: 35 characters with 6 blanks leave 29, one short of the 30
  // needed.
  if (password.size() < key_schedule::kMinimumCodeCharacters) {
    return {Derivation::TooFewCharacters, nullptr};
  }
  const std::span bytes(reinterpret_cast<const unsigned char*>(password.data()), password.size());
  return {Derivation::Derived, ZeksKey::derive(bytes, salt, parameters)};
}

} // namespace scrivlet
