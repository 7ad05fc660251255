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

/// Overwrites memory with zeros in a way the compiler may not leave out
/// (sodium_memzero), even when the memory is about to be released.
void wipeBytes(void* data, std::size_t size);

/// Wipes a working copy of a secret (a std::string, a std::vector of bytes) when the
/// scope ends, on every way out, exceptions included. It wipes the whole buffer the
/// copy holds at that moment, beyond its size up to its capacity, so a buffer reused
/// for pieces of different lengths leaves none behind; a copy that grows meanwhile
/// must have room reserved for its final size first, or the buffer it outgrew is
/// released unwiped.
template <class Buffer>
class WipeOnExit {
public:
  explicit WipeOnExit(Buffer& buffer) : m_buffer(buffer) {}
  ~WipeOnExit() { wipeBytes(m_buffer.data(), m_buffer.capacity() * sizeof(*m_buffer.data())); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
  Buffer& m_buffer;
};

} // namespace scrivlet
