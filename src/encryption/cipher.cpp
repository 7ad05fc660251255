#include "encryption/cipher.h"

#include "encryption/format_constants.h"
#include "encryption/secret_bytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

constexpr std::size_t kCodeCheckSize = format::CodeCheck.size();
constexpr std::size_t kTypeFieldOffset = 10;
constexpr std::size_t kTypeFieldSize = 7;
constexpr std::size_t kSealedPrefixSize = 17; // offsets 0 to 16: code check and type
constexpr unsigned kCycles = 3;
constexpr std::uint64_t kCursorDigitA = 1764;
constexpr std::uint64_t kCursorDigitB = 15392;
constexpr std::uint64_t kCursorDigitC = 7468;
constexpr unsigned kMaximumCursor = 255;

unsigned sweepsFor(bool isShort) {
  return isShort ? 12 : 5;
}

unsigned char toggleMask(std::uint8_t digit) {
  return static_cast<unsigned char>(1U << digit);
}

// Header sealing steps 2 and 3. Toggles undo themselves and commute, so the same
// function seals on saving and unseals on opening.
void toggleSealedPrefix(const KeyMaterial& key, Header& header, bool isShort) {
  std::size_t run = format::CheckSealStart;
  const unsigned repetitions = sweepsFor(isShort) + 3;
  for (unsigned cycle = 0; cycle < kCycles; ++cycle) {
    for (unsigned repetition = 0; repetition < repetitions; ++repetition) {
      for (std::size_t offset = 0; offset < kCodeCheckSize; ++offset) {
        header[offset] ^= toggleMask(key.digit(run++));
      }
    }
  }
  for (std::size_t offset = 0; offset < kSealedPrefixSize; ++offset) {
    header[offset] ^= toggleMask(key.digit(format::TypeSealStart + offset));
  }
}

bool isTextType(const Header& header) {
  std::string type = ".";
  for (std::size_t offset = kTypeFieldOffset + kTypeFieldSize; offset-- > kTypeFieldOffset;) {
    const unsigned char byte = header[offset];
    if (byte == 0) {
      continue;
    }
    type.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte));
  }
  return type == ".txt";
}

// The combined toggles of one block of blockSize bytes under the given sweeps, for
// every cursor at once: element y is the XOR of the masks of the digits at y,
// y + blockSize, y + 2 * blockSize, ...; byte x of a block enciphered from cursor c
// takes element c + x. Reads positions up to 255 + blockSize * sweeps - 1, which for
// a full block of a long document is 61694, the last position the format allows.
std::vector<unsigned char> buildWindow(const KeyMaterial& key, std::size_t blockSize, unsigned sweeps) {
  std::vector<unsigned char> window(kMaximumCursor + blockSize, 0);
  const auto& digits = key.digits();
  for (unsigned sweep = 0; sweep < sweeps; ++sweep) {
    const std::uint8_t* run = digits.data() + sweep * blockSize;
    for (std::size_t y = 0; y < window.size(); ++y) {
      window[y] ^= toggleMask(run[y]);
    }
  }
  return window;
}

// XORs three shifted views of a window into the block, 32 bytes at a time through
// the compiler's vector type, so the transform keeps pace with memory. Where the
// processor has AVX2 a clone of the function uses it (one instruction per 32 bytes);
// elsewhere the same code runs on the baseline vector unit.
using Lanes = unsigned char __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define SCRIVLET_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef SCRIVLET_VECTOR_CLONES
#define SCRIVLET_VECTOR_CLONES
#endif

SCRIVLET_VECTOR_CLONES void applyWindows(unsigned char* bytes, std::size_t count, const unsigned char* first,
                                         const unsigned char* second, const unsigned char* third) {
  std::size_t index = 0;
  for (; index + sizeof(Lanes) <= count; index += sizeof(Lanes)) {
    Lanes mixed;
    Lanes part;
    std::memcpy(&mixed, bytes + index, sizeof mixed);
    std::memcpy(&part, first + index, sizeof part);
    mixed ^= part;
    std::memcpy(&part, second + index, sizeof part);
    mixed ^= part;
    std::memcpy(&part, third + index, sizeof part);
    mixed ^= part;
    std::memcpy(bytes + index, &mixed, sizeof mixed);
  }
  for (; index < count; ++index) {
    bytes[index] ^= static_cast<unsigned char>(first[index] ^ second[index] ^ third[index]);
  }
}

} // namespace

Header SealHeader(const KeyMaterial& key, bool isShort) {
  Header header{};
  std::copy(format::CodeCheck.begin(), format::CodeCheck.end(), header.begin());
  header[16] = 't';
  header[15] = 'x';
  header[14] = 't';
  std::copy(format::FileSignature.begin(), format::FileSignature.end(), header.begin() + format::FileSignatureOffset);
  toggleSealedPrefix(key, header, isShort);
  return header;
}

HeaderCheck CheckHeader(const KeyMaterial& key, std::span<const unsigned char> header, bool isShort) {
  // Bytes beyond the end of a short file count as 0, and 0 bytes never complete the
  // signature, so a file shorter than the header is not encrypted.
  if (!format::carriesFileSignature(header)) {
    return HeaderCheck::NotEncrypted;
  }
  Header unsealed{};
  std::copy_n(header.begin(), kHeaderSize, unsealed.begin());
  toggleSealedPrefix(key, unsealed, isShort);
  if (!std::equal(format::CodeCheck.begin(), format::CodeCheck.end(), unsealed.begin())) {
    return HeaderCheck::WrongCode;
  }
  if (!isTextType(unsealed)) {
    return HeaderCheck::NotText;
  }
  return HeaderCheck::Good;
}

BodyTransform::BodyTransform(std::shared_ptr<const KeyMaterial> key, std::uint64_t bodyLength)
    : m_key(std::move(key)), m_bodyLength(bodyLength) {
  if (!m_key) {
    throw std::invalid_argument("BodyTransform needs key material");
  }
  const unsigned start =
      100U * m_key->digit(kCursorDigitA) + 10U * m_key->digit(kCursorDigitB) + m_key->digit(kCursorDigitC);
  m_keyCursor = static_cast<std::uint8_t>(start % 256);
}

BodyTransform::~BodyTransform() {
  wipeBytes(m_fullBlockWindow.data(), m_fullBlockWindow.size());
}

void BodyTransform::stepCursor() {
  const std::size_t cursor = m_keyCursor;
  unsigned step = 100U * m_key->digit(cursor) + 10U * m_key->digit(cursor + 137) + m_key->digit(cursor + 348);
  if (step == 0) {
    step = 169;
  }
  m_keyCursor = static_cast<std::uint8_t>((cursor + step) % 256);
}

const unsigned char* BodyTransform::fullBlockWindow() {
  if (m_fullBlockWindow.empty()) {
    m_fullBlockWindow = buildWindow(*m_key, kCipherBlockSize, sweepsFor(false));
  }
  return m_fullBlockWindow.data();
}

void BodyTransform::CryptBlock(unsigned char* bytes, std::size_t count) {
  // The block sizes follow from the body length; holding to them keeps every key
  // position read within the format's range (short bodies have fewer than 100 bytes).
  const std::uint64_t remaining = m_bodyLength - m_bytesDone;
  if (count == 0 || count > kCipherBlockSize || count > remaining || m_lastBlockDone) {
    throw std::logic_error("BodyTransform: block out of sequence");
  }
  m_bytesDone += count;
  m_lastBlockDone = count < kCipherBlockSize || m_bytesDone == m_bodyLength;

  const bool isShort = isShortBody(m_bodyLength);
  std::array<std::uint8_t, kCycles> cursors{};
  for (auto& cursor : cursors) {
    stepCursor();
    if (isShort) {
      m_keyCursor = static_cast<std::uint8_t>((m_keyCursor + m_bodyLength) % 256);
    }
    cursor = m_keyCursor;
  }

  if (!isShort && count == kCipherBlockSize) {
    const unsigned char* window = fullBlockWindow();
    applyWindows(bytes, count, window + cursors[0], window + cursors[1], window + cursors[2]);
    return;
  }
  std::vector<unsigned char> window = buildWindow(*m_key, count, sweepsFor(isShort));
  const WipeOnExit wipeWindow(window);
  applyWindows(bytes, count, window.data() + cursors[0], window.data() + cursors[1], window.data() + cursors[2]);
}

} // namespace scrivlet
