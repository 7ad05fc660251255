#pragma once

// The header of a ".zeks" file (doc/zeks-format.md): how it is written, and how a
// reader checks it in a fixed order: magic, CRC, version, field ranges, caps, then,
// once the key is derived, the MAC.

#include "encryption/zeks_key.h"
#include "platform/text_encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scrivlet {

/// How reading a ".zeks" file ends. Each refusal has a sentence of its own
/// (zeksReadMessage in messages.h).
enum class ZeksRead {
  Good,          ///< everything so far checked
  NotZeks,       ///< the file does not start with the magic
  DamagedHeader, ///< the header's CRC fails or a field is out of range
  NewerVersion,  ///< an intact header of a later layout
  OverCaps,      ///< Argon2id parameters beyond what a reader allows
  WrongCode,     ///< an intact header whose MAC fails under this code
  DamagedChunk,  ///< a chunk that does not authenticate, or whose length is out of range
  CutFile,       ///< the file ends before its FINAL chunk
  BytesAfterEnd, ///< bytes follow the FINAL chunk
};

/// A refusal, with where it happened for DamagedChunk: the chunk's number, counted
/// from 1, and the offset of its length field in the file.
struct ZeksFailure {
  ZeksRead outcome = ZeksRead::Good;
  std::uint64_t chunkNumber = 0;
  std::uint64_t chunkOffset = 0;

  friend bool operator==(const ZeksFailure&, const ZeksFailure&) = default;
};

using ZeksStreamHeader = std::array<unsigned char, zeks::kStreamHeaderSize>;
using ZeksHeaderBytes = std::array<unsigned char, zeks::kHeaderSize>;

/// The fields of a version 1 header.
struct ZeksHeader {
  ZeksKdfParameters kdf;
  ZeksSalt salt{};
  std::uint32_t chunkSize = zeks::kDefaultChunkSize;
  TextEncoding encoding = TextEncoding::Windows1251;
  ZeksStreamHeader streamHeader{};
};

/// True when a file's first bytes are the ".zeks" magic; fewer than
/// zeks::kMagic.size() bytes never are.
bool startsWithZeksMagic(std::span<const unsigned char> head);

/// The header of a file under this key: the fields, the MAC over them and the CRC.
/// The key's salt and parameters are the ones written.
ZeksHeaderBytes encodeZeksHeader(const ZeksHeader& header, const ZeksKey& key);

/// The length of the whole header from its first zeks::kHeaderPrefixSize bytes:
/// NotZeks without the magic, DamagedHeader for a length no header can have.
struct ZeksHeaderLength {
  ZeksRead outcome = ZeksRead::Good;
  std::size_t length = 0;
};
ZeksHeaderLength zeksHeaderLength(std::span<const unsigned char, zeks::kHeaderPrefixSize> prefix);

/// Checks a whole header as zeksHeaderLength measured it, everything but the MAC:
/// CRC, version, each field's range, then the caps on Argon2id's cost. The fields
/// are set only when the outcome is Good.
struct ZeksHeaderCheck {
  ZeksRead outcome = ZeksRead::DamagedHeader;
  ZeksHeader header;
};
ZeksHeaderCheck checkZeksHeader(std::span<const unsigned char> headerBytes);

/// True when the header's MAC holds under the key derived from its salt and
/// parameters; false means a wrong code, the CRC having ruled out damage.
bool zeksHeaderMacHolds(std::span<const unsigned char> headerBytes, const ZeksKey& key);

} // namespace scrivlet
