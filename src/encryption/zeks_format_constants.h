#pragma once

// The constants of the ".zeks" format (doc/zeks-format.md). Every ".zeks" file ever
// written depends on them: none may change, and the known-answer tests in
// tests/encryption/zeks_known_answer_test.cpp freeze them. A different layout gets a
// new version number instead.

#include "platform/text_encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace scrivlet::zeks {

/// The first bytes of every ".zeks" file. The CR LF, the Ctrl+Z and the LF reveal a
/// transfer that changed line ends or stopped at an end-of-file byte.
inline constexpr std::array<unsigned char, 8> kMagic = {'Z', 'E', 'K', 'S', '\r', '\n', 0x1A, '\n'};

/// The one layout version this program writes and reads.
inline constexpr std::uint8_t kVersion = 1;

/// The extension of a ".zeks" file's name.
inline constexpr std::string_view kExtension = ".zeks";

/// Where each header field starts (all integers little-endian), and the header's size.
namespace offset {
inline constexpr std::size_t kMagic = 0;          ///< 8 bytes
inline constexpr std::size_t kVersion = 8;        ///< 1 byte
inline constexpr std::size_t kHeaderLength = 9;   ///< 2 bytes: the whole header, CRC included
inline constexpr std::size_t kPasses = 11;        ///< 4 bytes: Argon2id passes (opslimit)
inline constexpr std::size_t kMemory = 15;        ///< 8 bytes: Argon2id memory in bytes (memlimit)
inline constexpr std::size_t kSalt = 23;          ///< 16 bytes
inline constexpr std::size_t kChunkSize = 39;     ///< 4 bytes: most plain-text bytes per chunk
inline constexpr std::size_t kEncoding = 43;      ///< 1 byte: the text's encoding id
inline constexpr std::size_t kStreamHeader = 44;  ///< 24 bytes: the secretstream header
inline constexpr std::size_t kMac = 68;           ///< 32 bytes: BLAKE2b-256 of bytes 0 to 67
inline constexpr std::size_t kCrc = 100;          ///< 4 bytes: CRC-32 of bytes 0 to 99
} // namespace offset

/// The size of a version 1 header.
inline constexpr std::size_t kHeaderSize = 104;

/// The bytes a reader takes before it knows the header's length: magic, version and
/// length.
inline constexpr std::size_t kHeaderPrefixSize = offset::kPasses;

/// The longest header any version may have; a longer one is damage, not a future.
inline constexpr std::size_t kMaxHeaderLength = 4096;

inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kStreamHeaderSize = 24;
inline constexpr std::size_t kMacSize = 32;
inline constexpr std::size_t kKeySize = 32;

/// Argon2id parameters written by default: 3 passes over 256 MiB.
inline constexpr std::uint32_t kDefaultPasses = 3;
inline constexpr std::uint64_t kDefaultMemory = std::uint64_t{256} << 20;

/// A reader refuses parameters above these before it allocates anything.
inline constexpr std::uint32_t kMaxPasses = 10;
inline constexpr std::uint64_t kMaxMemory = std::uint64_t{1} << 30;

/// The least parameters libsodium's Argon2id accepts; below them the header is damaged.
inline constexpr std::uint32_t kMinPasses = 1;
inline constexpr std::uint64_t kMinMemory = 8192;

/// Plain-text bytes per chunk: the size written by default and the most any header
/// may declare.
inline constexpr std::uint32_t kDefaultChunkSize = 65536;
inline constexpr std::uint32_t kMaxChunkSize = 65536;

/// The 4 bytes before each chunk: the length of its ciphertext.
inline constexpr std::size_t kChunkLengthSize = 4;

/// The context of the subkey derivation (exactly 8 bytes), and the subkey ids.
inline constexpr std::array<char, 8> kSubkeyContext = {'S', 'c', 'r', 'v', 'Z', 'e', 'k', 's'};
inline constexpr std::uint64_t kHeaderMacSubkeyId = 1;
inline constexpr std::uint64_t kBodySubkeyId = 2;

/// The stored id of each text encoding. Fixed here, apart from the order of the
/// TextEncoding enum, so that reordering the enum never changes a file.
inline constexpr std::uint8_t encodingId(TextEncoding encoding) {
  switch (encoding) {
  case TextEncoding::Windows1251:
    return 1;
  case TextEncoding::Utf8:
    return 2;
  case TextEncoding::Koi8R:
    return 3;
  case TextEncoding::Cp866:
    return 4;
  }
  return 0;
}

/// The encoding of a stored id; nothing for an id no encoding has.
inline constexpr std::optional<TextEncoding> encodingOfId(std::uint8_t id) {
  for (const TextEncoding encoding : kTextEncodings) {
    if (encodingId(encoding) == id) {
      return encoding;
    }
  }
  return std::nullopt;
}

} // namespace scrivlet::zeks
