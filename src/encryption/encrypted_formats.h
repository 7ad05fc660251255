#pragma once

// The encrypted formats the program reads and writes.

#include "documents/document_formats.h"

namespace scrivlet {

class KeyStore;

/// Adds every encrypted format to the registry, oldest first, each reading and
/// writing under the code in force in keys.
void addEncryptedFormats(DocumentFormats& formats, const KeyStore& keys);

} // namespace scrivlet
