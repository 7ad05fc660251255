#pragma once

// Secrets in memory: libsodium's guarded allocation, locked against swapping and left
// out of core dumps where the system allows it, and wiped when released.

#include <cstddef>
#include <span>

namespace scrivlet {

/// Initialises libsodium once per process; safe from any thread. Every use of
/// libsodium goes through a function that calls it first. Throws std::runtime_error
/// when the library cannot start (no source of randomness).
void initializeSodium();

/// A fixed number of bytes in sodium_malloc'd memory, zeroed at the start and wiped
/// by sodium_free at the end. Neither copied nor moved: a secret has one home.
class SecretBytes {
public:
  /// Throws std::bad_alloc when the guarded memory cannot be had.
  explicit SecretBytes(std::size_t size);
  ~SecretBytes();
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::span<unsigned char> bytes() { return {m_data, m_size}; }
  std::span<const unsigned char> bytes() const { return {m_data, m_size}; }

private:
  unsigned char* m_data;
  std::size_t m_size;
};

} // namespace scrivlet
