#include "encryption/secret_bytes.h"

#include <sodium.h>

#include <new>
#include <stdexcept>

namespace scrivlet {

void initializeSodium() {
  // sodium_init is itself safe to call from several threads; the static only spares
  // the repeated calls.
  static const bool ready = sodium_init() >= 0;
  if (!ready) {
    throw std::runtime_error("libsodium could not be initialised");
  }
}

void wipeBytes(void* data, std::size_t size) {
  sodium_memzero(data, size);
}

SecretBytes::SecretBytes(std::size_t size) : m_data(nullptr), m_size(size) {
  initializeSodium();
  // sodium_malloc also locks the pages and marks them to stay out of core dumps
  // where the system allows it. It places the bytes against a guard page, so only a
  // size rounded up to 16 gives an address aligned for the structures kept here.
  constexpr std::size_t kAlignment = 16;
  const std::size_t allocated = (size / kAlignment + 1) * kAlignment;
  m_data = static_cast<unsigned char*>(sodium_malloc(allocated));
  if (m_data == nullptr) {
    throw std::bad_alloc();
  }
  sodium_memzero(m_data, size);
}

SecretBytes::~SecretBytes() {
  sodium_free(m_data);
}

} // namespace scrivlet
