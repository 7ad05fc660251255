/*
 * Seals text into a stream of authenticated chunks and opens it again. ZeksWriter sends the header
 * to its sink on construction, gathers text into chunks and, in finish, adds the FINAL one;
 * without finish the file reads as cut. ZeksReader needs its calls in order: readHeader,
 * authenticate, then nextChunk until atEnd. Its first refusal stays in m_failure and is what those
 * calls return from then on. The cipher state moves on with each chunk, so chunks authenticate
 * only in the order written. readZeksStream runs the whole sequence.
 */
#include "encryption/zeks_stream.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace scrivlet {

namespace {

using namespace zeks;
using StreamState = crypto_secretstream_xchacha20poly1305_state;

constexpr std::size_t kAuthenticationBytes = crypto_secretstream_xchacha20poly1305_ABYTES;

// The buffer must hold sizeof(StreamState) bytes, as the writer's and the reader's constructors
// size it.
StreamState& stateIn(SecretBytes& bytes) {
  return *reinterpret_cast<StreamState*>(bytes.bytes().data());
}

std::array<unsigned char, kChunkLengthSize> lengthBytes(std::uint32_t length) {
  return {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
          static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
}

std::uint32_t lengthOf(std::span<const unsigned char, kChunkLengthSize> bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

} // namespace

ZeksWriter::ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink,
                       std::uint32_t chunkSize)
    : ZeksWriter(std::move(key), encoding, std::move(sink), chunkSize, std::optional<ZeksStreamHeader>()) {}

ZeksWriter::ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink,
                       std::uint32_t chunkSize, const ZeksStreamHeader& fixedStreamHeader)
    : ZeksWriter(std::move(key), encoding, std::move(sink), chunkSize, std::optional(fixedStreamHeader)) {}

ZeksWriter::ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink,
                       std::uint32_t chunkSize, const std::optional<ZeksStreamHeader>& fixedStreamHeader)
    : m_key(std::move(key)), m_sink(std::move(sink)), m_chunkSize(chunkSize), m_state(sizeof(StreamState)) {
  if (chunkSize == 0 || chunkSize > kMaxChunkSize) {
    throw std::invalid_argument("chunk size out of range");
  }
  ZeksHeader header;
  header.chunkSize = chunkSize;
  header.encoding = encoding;
  if (fixedStreamHeader) {
    // The pull initialisation computes from a given stream header exactly the state
    // that the push initialisation computes from the one it draws.
    header.streamHeader = *fixedStreamHeader;
    crypto_secretstream_xchacha20poly1305_init_pull(&stateIn(m_state), header.streamHeader.data(),
                                                    m_key->bodyKey().data());
  } else {
    crypto_secretstream_xchacha20poly1305_init_push(&stateIn(m_state), header.streamHeader.data(),
                                                    m_key->bodyKey().data());
  }
  // At most one chunk waits in m_plain, so with this room it never reallocates and leaves an
  // unwiped copy of text behind.
  m_plain.reserve(chunkSize);
  m_cipher.resize(kChunkLengthSize + chunkSize + kAuthenticationBytes);
  // Built only now because the header's MAC covers the stream header, which the initialisation
  // above settles.
  const ZeksHeaderBytes bytes = encodeZeksHeader(header, *m_key);
  m_sink(bytes);
}

ZeksWriter::~ZeksWriter() {
  sodium_memzero(m_plain.data(), m_plain.size());
}

void ZeksWriter::write(std::span<const unsigned char> text) {
  while (!text.empty()) {
    // A whole chunk of the caller's text is sealed where it lies: no copy to make
    // and wipe. Only the text that does not fill a chunk waits in m_plain.
    if (m_plain.empty() && text.size() >= m_chunkSize) {
      writeChunk(text.first(m_chunkSize), crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
      text = text.subspan(m_chunkSize);
      continue;
    }
    // Takes only what the chunk still lacks: with 60000 of 65536 bytes waiting and 10000 coming,
    // 5536 complete it and 4464 wait for the next.
    const std::size_t count = std::min<std::size_t>(text.size(), m_chunkSize - m_plain.size());
    m_plain.insert(m_plain.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
    text = text.subspan(count);
    if (m_plain.size() == m_chunkSize) {
      writeWaitingChunk(crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    }
  }
}

void ZeksWriter::finish() {
  if (m_finished) {
    return;
  }
  // Sealed even when nothing waits: 131072 bytes of text in 65536-byte chunks give two MESSAGE
  // chunks and an empty FINAL one.
  writeWaitingChunk(crypto_secretstream_xchacha20poly1305_TAG_FINAL);
  m_finished = true;
}

void ZeksWriter::writeWaitingChunk(unsigned char tag) {
  writeChunk(m_plain, tag);
  // Wiped before clear, which sets the size to 0 but leaves the bytes in the buffer. If the sink
  // throws above, the destructor wipes them instead.
  sodium_memzero(m_plain.data(), m_plain.size());
  m_plain.clear();
}

void ZeksWriter::writeChunk(std::span<const unsigned char> plain, unsigned char tag) {
  const auto length = static_cast<std::uint32_t>(plain.size() + kAuthenticationBytes);
  const auto prefix = lengthBytes(length);
  std::copy(prefix.begin(), prefix.end(), m_cipher.begin());
  // The length prefix goes in as additional data, so a changed length fails authentication too. A
  // chunk of 65536 bytes has length 65553 and takes 65557 bytes in the file.
  crypto_secretstream_xchacha20poly1305_push(&stateIn(m_state), m_cipher.data() + kChunkLengthSize, nullptr,
                                             plain.data(), plain.size(), prefix.data(), prefix.size(), tag);
  m_sink(std::span<const unsigned char>(m_cipher).first(kChunkLengthSize + length));
}

ZeksReader::ZeksReader(ByteSource source) : m_source(std::move(source)), m_state(sizeof(StreamState)) {}

ZeksReader::~ZeksReader() = default;

ZeksRead ZeksReader::refuse(ZeksRead outcome) {
  m_failure = {outcome, 0, 0};
  if (outcome == ZeksRead::DamagedChunk) {
    m_failure.chunkNumber = m_chunkNumber;
    // m_position moves only past chunks that authenticated, so it still points at the failed
    // chunk's length field: 104 for the first, 65661 for the second after a full one.
    m_failure.chunkOffset = m_position;
  }
  return outcome;
}

// The source may return fewer bytes than asked; only 0 means the end. A result below the buffer's
// size therefore means that the file ended.
std::size_t ZeksReader::readUpTo(std::span<unsigned char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t count = m_source(buffer.subspan(filled));
    if (count == 0) {
      break;
    }
    filled += count;
  }
  return filled;
}

bool ZeksReader::isFollowedByMoreBytes() {
  std::array<unsigned char, 1> probe{};
  return readUpTo(probe) != 0;
}

ZeksRead ZeksReader::readHeader() {
  if (m_failure.outcome != ZeksRead::Good) {
    return m_failure.outcome;
  }
  if (m_headerRead) {
    throw std::logic_error("ZeksReader::readHeader twice");
  }
  std::array<unsigned char, kMaxHeaderLength> bytes{};
  const std::size_t prefixRead = readUpTo(std::span(bytes).first(kHeaderPrefixSize));
  if (!startsWithZeksMagic(std::span(bytes).first(prefixRead))) {
    return refuse(ZeksRead::NotZeks);
  }
  // The magic matched, so the file has 8 to 10 bytes; a shorter one was refused above as NotZeks.
  if (prefixRead < kHeaderPrefixSize) {
    return refuse(ZeksRead::CutFile);
  }
  const ZeksHeaderLength length = zeksHeaderLength(std::span(bytes).first<kHeaderPrefixSize>());
  if (length.outcome != ZeksRead::Good) {
    return refuse(length.outcome);
  }
  const auto rest = std::span(bytes).subspan(kHeaderPrefixSize, length.length - kHeaderPrefixSize);
  if (readUpTo(rest) < rest.size()) {
    return refuse(ZeksRead::CutFile);
  }
  m_position = length.length;
  const ZeksHeaderCheck check = checkZeksHeader(std::span(bytes).first(length.length));
  if (check.outcome != ZeksRead::Good) {
    return refuse(check.outcome);
  }
  m_header = check.header;
  // Kept because authenticate checks the MAC over the bytes as read. A Good check means that the
  // header is exactly kHeaderSize long.
  std::copy_n(bytes.begin(), zeks::kHeaderSize, m_headerBytes.begin());
  m_headerRead = true;
  return ZeksRead::Good;
}

ZeksRead ZeksReader::authenticate(std::shared_ptr<const ZeksKey> key) {
  if (m_failure.outcome != ZeksRead::Good) {
    return m_failure.outcome;
  }
  if (!m_headerRead) {
    throw std::logic_error("ZeksReader::authenticate before the header was read");
  }
  // The null test must come first, as the others use the key. No key, or one of another salt or
  // cost, counts as a wrong code, and trying another key takes a new reader.
  if (!key || !key->derivedWith(m_header.salt, m_header.kdf) || !zeksHeaderMacHolds(m_headerBytes, *key)) {
    return refuse(ZeksRead::WrongCode);
  }
  crypto_secretstream_xchacha20poly1305_init_pull(&stateIn(m_state), m_header.streamHeader.data(),
                                                  key->bodyKey().data());
  m_cipher.resize(m_header.chunkSize + kAuthenticationBytes);
  m_authenticated = true;
  return ZeksRead::Good;
}

ZeksRead ZeksReader::nextChunk(std::vector<unsigned char>& text) {
  text.clear();
  if (m_failure.outcome != ZeksRead::Good) {
    return m_failure.outcome;
  }
  if (!m_authenticated || m_atEnd) {
    throw std::logic_error("ZeksReader::nextChunk out of turn");
  }
  ++m_chunkNumber;
  std::array<unsigned char, kChunkLengthSize> prefix{};
  if (readUpTo(prefix) < prefix.size()) {
    return refuse(ZeksRead::CutFile);
  }
  const std::uint32_t length = lengthOf(prefix);
  // The lower bound keeps the subtraction below from wrapping, and length 17 is an empty chunk.
  // The upper bound is the size authenticate gave m_cipher from the header's chunk size.
  if (length < kAuthenticationBytes || length > m_cipher.size()) {
    return refuse(ZeksRead::DamagedChunk);
  }
  const auto cipher = std::span(m_cipher).first(length);
  if (readUpTo(cipher) < cipher.size()) {
    return refuse(ZeksRead::CutFile);
  }
  text.resize(length - kAuthenticationBytes);
  unsigned char tag = 0;
  const bool authentic =
      crypto_secretstream_xchacha20poly1305_pull(&stateIn(m_state), text.data(), nullptr, &tag, cipher.data(),
                                                 cipher.size(), prefix.data(), prefix.size()) == 0;
  // libsodium has other tags, which ZeksWriter does not use; a chunk with one is refused even if
  // it authenticates.
  if (!authentic || (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE &&
                     tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)) {
    sodium_memzero(text.data(), text.size());
    text.clear();
    return refuse(ZeksRead::DamagedChunk);
  }
  m_position += kChunkLengthSize + length;
  if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
    // Probed before the last text is handed over: with bytes after it, the FINAL chunk's text is
    // wiped and m_atEnd stays false.
    if (isFollowedByMoreBytes()) {
      sodium_memzero(text.data(), text.size());
      text.clear();
      return refuse(ZeksRead::BytesAfterEnd);
    }
    m_atEnd = true;
  }
  return ZeksRead::Good;
}

ZeksFailure readZeksStream(const ByteSource& source, const ZeksKeyForHeader& keyForHeader, const ByteSink& sink) {
  ZeksReader reader(source);
  // The callback runs only after a Good header, so Argon2id's parameters are within the caps
  // before a key is derived.
  if (reader.readHeader() != ZeksRead::Good || reader.authenticate(keyForHeader(reader.header())) != ZeksRead::Good) {
    return reader.failure();
  }
  // Room for the largest chunk at once, so that the one buffer wiped at the end is
  // the only one that held text.
  std::vector<unsigned char> text;
  text.reserve(reader.header().chunkSize);
  const WipeOnExit wipeText(text);
  while (!reader.atEnd()) {
    if (reader.nextChunk(text) != ZeksRead::Good) {
      return reader.failure();
    }
    // The sink gets each chunk before the next is read, so after a failure it already holds the
    // text up to there; only a Good outcome means the text is whole.
    sink(text);
  }
  return {};
}

} // namespace scrivlet
