#pragma once

// The bytes a document was opened from, which a text buffer reads but never changes.
// They stand behind an interface so that where they come from (a file read into
// memory whole, or one still being read) stays the opener's choice.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace scrivlet {

/// A document's original bytes: immutable for as long as anyone holds them once
/// complete, and then readable from any thread.
class OriginalBytes {
public:
  virtual ~OriginalBytes() = default;
  /// Every byte of the file, a byte-order mark included; once complete, the same
  /// view each time. While the file is still arriving, the bytes so far: they never
  /// change, but more follow and the view of them may move.
  virtual std::string_view bytes() const = 0;
  /// False while more of the file is still to arrive.
  virtual bool isComplete() const { return true; }
};

/// Original bytes held in memory.
class StoredOriginalBytes final : public OriginalBytes {
public:
  explicit StoredOriginalBytes(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::string_view bytes() const override { return m_bytes; }

  /// Overwrites the bytes with zeros, for a text that is a secret, before they are
  /// released. Only their last holder may call it, once it reads them no more: to
  /// anyone else they never change.
  void wipe();

private:
  std::string m_bytes;
};

/// Original bytes from a string the caller hands over.
inline std::shared_ptr<const OriginalBytes> storedOriginalBytes(std::string bytes) {
  return std::make_shared<StoredOriginalBytes>(std::move(bytes));
}

/// Reads a whole regular file into memory, at most maxBytes of it. Reading (rather
/// than mapping) is what keeps a document safe from another program cutting the file
/// short while it is open. Throws ScrivletError `Cannot open file "<path>". <reason>`
/// when the file cannot be read, FileTooLarge beyond maxBytes (platform/file_io.h).
std::shared_ptr<const OriginalBytes> readOriginalFile(std::string_view path, std::uint64_t maxBytes);

} // namespace scrivlet
