#pragma once

// The encrypted formats the program reads and writes.

#include "documents/document_formats.h"

namespace scrivlet {

/// Adds every encrypted format to the registry.
void addEncryptedFormats(DocumentFormats& formats);

} // namespace scrivlet
