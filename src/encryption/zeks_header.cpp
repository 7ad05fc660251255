/*
 * Writes the 104-byte header of a ".zeks" file and checks one that was read. Writing fills the
 * fields, then the MAC over them, then the CRC over both. Reading takes three calls:
 * zeksHeaderLength on the first 11 bytes, checkZeksHeader on the whole header, and
 * zeksHeaderMacHolds once there is a key. The CRC needs no key, so damage is told from a wrong
 * code before Argon2id runs.
 */
#include "encryption/zeks_header.h"

#include <sodium.h>
#include <zlib.h>

#include <algorithm>

namespace scrivlet {

namespace {

using namespace zeks;

static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
// The CRC must stay the last field: checkZeksHeader finds it by counting back from the end.
static_assert(offset::kCrc + 4 == kHeaderSize);

// Shifts make the bytes independent of the machine's own byte order: 65536 in four bytes becomes
// 00 00 01 00.
template <typename Integer> void putLittleEndian(std::span<unsigned char> bytes, std::size_t at, Integer value) {
  for (std::size_t index = 0; index < sizeof(Integer); ++index) {
    bytes[at + index] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * index));
  }
}

template <typename Integer> Integer getLittleEndian(std::span<const unsigned char> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t index = sizeof(Integer); index-- > 0;) {
    value = (value << 8) | bytes[at + index];
  }
  return static_cast<Integer>(value);
}

std::uint32_t crcOf(std::span<const unsigned char> bytes) {
  return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::array<unsigned char, kMacSize> macOf(std::span<const unsigned char> bytes, std::span<const unsigned char> key) {
  std::array<unsigned char, kMacSize> mac{};
  crypto_generichash(mac.data(), mac.size(), bytes.data(), bytes.size(), key.data(), key.size());
  return mac;
}

// Memory must be whole KiB, the unit Argon2id counts in: 9216 passes, while 9000 leaves 808 over
// and fails.
bool isKdfInRange(const ZeksKdfParameters& kdf) {
  return kdf.passes >= kMinPasses && kdf.memoryBytes >= kMinMemory && kdf.memoryBytes % 1024 == 0;
}

bool isOverCaps(const ZeksKdfParameters& kdf) {
  return kdf.passes > kMaxPasses || kdf.memoryBytes > kMaxMemory;
}

} // namespace

bool startsWithZeksMagic(std::span<const unsigned char> head) {
  return head.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), head.begin());
}

ZeksHeaderBytes encodeZeksHeader(const ZeksHeader& header, const ZeksKey& key) {
  initializeSodium();
  ZeksHeaderBytes bytes{};
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin() + offset::kMagic);
  bytes[offset::kVersion] = kVersion;
  putLittleEndian(bytes, offset::kHeaderLength, static_cast<std::uint16_t>(kHeaderSize));
  putLittleEndian(bytes, offset::kPasses, key.parameters().passes);
  putLittleEndian(bytes, offset::kMemory, key.parameters().memoryBytes);
  std::copy(key.salt().begin(), key.salt().end(), bytes.begin() + offset::kSalt);
  putLittleEndian(bytes, offset::kChunkSize, header.chunkSize);
  bytes[offset::kEncoding] = encodingId(header.encoding);
  std::copy(header.streamHeader.begin(), header.streamHeader.end(), bytes.begin() + offset::kStreamHeader);
  // The MAC covers bytes 0 to 67, so every field above must be in place first; the CRC then covers
  // the MAC as well.
  const auto mac = macOf(std::span(bytes).first(offset::kMac), key.headerKey());
  std::copy(mac.begin(), mac.end(), bytes.begin() + offset::kMac);
  putLittleEndian(bytes, offset::kCrc, crcOf(std::span(bytes).first(offset::kCrc)));
  return bytes;
}

ZeksHeaderLength zeksHeaderLength(std::span<const unsigned char, kHeaderPrefixSize> prefix) {
  if (!startsWithZeksMagic(prefix)) {
    return {ZeksRead::NotZeks, 0};
  }
  const auto length = getLittleEndian<std::uint16_t>(prefix, offset::kHeaderLength);
  // The least length is 15, the prefix and a CRC. Lengths other than 104 pass here, so that a
  // later layout can be read whole and reported as NewerVersion.
  if (length < kHeaderPrefixSize + 4 || length > kMaxHeaderLength) {
    return {ZeksRead::DamagedHeader, 0};
  }
  return {ZeksRead::Good, length};
}

ZeksHeaderCheck checkZeksHeader(std::span<const unsigned char> headerBytes) {
  if (!startsWithZeksMagic(headerBytes)) {
    return {ZeksRead::NotZeks, {}};
  }
  // Checked before the version and at whatever length the header has: in one of 120 bytes the CRC
  // starts at 116.
  if (headerBytes.size() < kHeaderPrefixSize + 4 ||
      crcOf(headerBytes.first(headerBytes.size() - 4)) !=
          getLittleEndian<std::uint32_t>(headerBytes, headerBytes.size() - 4)) {
    return {ZeksRead::DamagedHeader, {}};
  }
  const std::uint8_t version = headerBytes[offset::kVersion];
  if (version > kVersion) {
    return {ZeksRead::NewerVersion, {}};
  }
  if (version < kVersion || headerBytes.size() != kHeaderSize) {
    return {ZeksRead::DamagedHeader, {}};
  }
  ZeksHeader header;
  header.kdf = {getLittleEndian<std::uint32_t>(headerBytes, offset::kPasses),
                getLittleEndian<std::uint64_t>(headerBytes, offset::kMemory)};
  std::copy_n(headerBytes.begin() + offset::kSalt, kSaltSize, header.salt.begin());
  header.chunkSize = getLittleEndian<std::uint32_t>(headerBytes, offset::kChunkSize);
  const auto encoding = encodingOfId(headerBytes[offset::kEncoding]);
  std::copy_n(headerBytes.begin() + offset::kStreamHeader, kStreamHeaderSize, header.streamHeader.begin());
  if (!isKdfInRange(header.kdf) || header.chunkSize == 0 || header.chunkSize > kMaxChunkSize || !encoding) {
    return {ZeksRead::DamagedHeader, {}};
  }
  header.encoding = *encoding;
  // Kept apart from the range check: with an intact CRC, 11 passes give OverCaps, but 0 passes
  // give DamagedHeader.
  if (isOverCaps(header.kdf)) {
    return {ZeksRead::OverCaps, {}};
  }
  return {ZeksRead::Good, header};
}

bool zeksHeaderMacHolds(std::span<const unsigned char> headerBytes, const ZeksKey& key) {
  initializeSodium();
  if (headerBytes.size() != kHeaderSize) {
    return false;
  }
  const auto expected = macOf(headerBytes.first(offset::kMac), key.headerKey());
  // Compares in constant time, so the time taken does not show how many bytes agreed.
  return sodium_memcmp(expected.data(), headerBytes.data() + offset::kMac, kMacSize) == 0;
}

} // namespace scrivlet
