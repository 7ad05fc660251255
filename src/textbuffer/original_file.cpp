/*
 * Zeroes a held text over its string's whole capacity, and reads a file into bytes shared as
 * const.
 */
#include "textbuffer/original_bytes.h"

#include "encryption/secret_bytes.h"
#include "platform/file_io.h"

namespace scrivlet {

void StoredOriginalBytes::wipe() {
  wipeBytes(m_bytes.data(), m_bytes.capacity());
}

std::shared_ptr<const OriginalBytes> readOriginalFile(std::string_view path, std::uint64_t maxBytes) {
  return storedOriginalBytes(readWholeFile(path, maxBytes));
}

} // namespace scrivlet
