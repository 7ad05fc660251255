/*
 * Gives the registry ownership of two format objects, both built over the same key store.
 */
#include "encryption/encrypted_formats.h"

#include "encryption/zek5_format.h"
#include "encryption/zeks_format.h"

namespace scrivlet {

void addEncryptedFormats(DocumentFormats& formats, const KeyStore& keys) {
  formats.add(std::make_unique<Zek5Format>(keys));
  formats.add(std::make_unique<ZeksFormat>(keys));
}

} // namespace scrivlet
