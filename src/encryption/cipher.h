#pragma once

// The encrypted document format: a 25-byte header (sealed code check, sealed type
// field, plain signature) followed by the text, each byte toggled in place under the
// key material. The body transform is its own inverse.

#include "encryption/key_schedule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace scrivlet {

inline constexpr std::size_t kHeaderSize = 25;
inline constexpr std::size_t kCipherBlockSize = 12288;

using Header = std::array<unsigned char, kHeaderSize>;

/// A body shorter than 100 bytes is enciphered under the short rules.
constexpr bool isShortBody(std::uint64_t bodyLength) {
  return bodyLength < 100;
}

/// The 25 header bytes for a document of the given length class.
Header SealHeader(const KeyMaterial& key, bool isShort);

/// Outcomes of the header check, in the order they are tested.
enum class HeaderCheck { NotEncrypted, WrongCode, NotText, Good };

/// Checks the first bytes of a file (up to 25; missing bytes count as 0). isShort
/// comes from the file size: size - 25 < 100.
HeaderCheck CheckHeader(const KeyMaterial& key, std::span<const unsigned char> header, bool isShort);

/// One body transform (enciphering or deciphering; they are the same). Construction
/// is the start of the body; it keeps its own cursor and the key material as it
/// stood at the start, so a new derivation or another transform meanwhile changes
/// nothing of it.
class BodyTransform {
public:
  /// Starts a body of bodyLength bytes.
  BodyTransform(std::shared_ptr<const KeyMaterial> key, std::uint64_t bodyLength);
  /// Wipes the toggles built from the key.
  ~BodyTransform();
  BodyTransform(const BodyTransform&) = delete;
  BodyTransform& operator=(const BodyTransform&) = delete;

  /// Transforms the next block in place: every block but the last has exactly
  /// kCipherBlockSize bytes, the last 1 to kCipherBlockSize. Blocks come in file order.
  void CryptBlock(unsigned char* bytes, std::size_t count);

private:
  void stepCursor();
  const unsigned char* fullBlockWindow();

  std::shared_ptr<const KeyMaterial> m_key;
  std::uint64_t m_bodyLength;
  std::uint64_t m_bytesDone = 0;
  std::uint8_t m_keyCursor;
  bool m_lastBlockDone = false;
  // Combined toggles of all sweeps of a full block for every cursor: byte x of a
  // block enciphered from cursor c takes element c + x. Built at the first full block;
  // as good as the key to an attacker, so it is wiped with the transform.
  std::vector<unsigned char> m_fullBlockWindow;
};

} // namespace scrivlet
