#include "encryption/document_crypt.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace scrivlet {
namespace {

// Streams move 85 blocks (about 1 MiB) per read and write: few system calls, and a
// buffer that stays the same size whatever the length of the document.
constexpr std::size_t kStreamBufferSize = 85 * kCipherBlockSize;

// The long rules use the body length only to cut the blocks, which a stream does as
// it goes, so a body known to hold 100 bytes or more but of unknown length is
// transformed as if it were this long.
constexpr std::uint64_t kLongBodyOfUnknownLength = std::numeric_limits<std::uint64_t>::max();

// A buffer for a body: whole blocks, no bigger than a body of known length needs.
std::vector<unsigned char> bodyBuffer(std::optional<std::uint64_t> expectedLength) {
  if (!expectedLength || *expectedLength >= kStreamBufferSize) {
    return std::vector<unsigned char>(kStreamBufferSize);
  }
  const auto blocks = std::max<std::size_t>(1, (*expectedLength + kCipherBlockSize - 1) / kCipherBlockSize);
  return std::vector<unsigned char>(blocks * kCipherBlockSize);
}

// Reads until the buffer is full or the source ends; returns the count read.
std::size_t fill(const ByteSource& source, std::span<unsigned char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t count = source(buffer.subspan(filled));
    if (count == 0) {
      break;
    }
    if (count > buffer.size() - filled) {
      throw std::logic_error("ByteSource returned more bytes than asked for");
    }
    filled += count;
  }
  return filled;
}

// Transforms a body through the buffer, whose first `filled` bytes were read already
// (`ended`: the source is exhausted). Each read fills the buffer, a whole number of
// blocks, so only the final read can end in a short block.
std::uint64_t transformBody(BodyTransform& transform, std::vector<unsigned char>& buffer, std::size_t filled,
                            bool ended, const ByteSource& source, const ByteSink& sink,
                            std::optional<std::uint64_t> expectedLength) {
  std::uint64_t done = 0;
  for (;;) {
    if (expectedLength && filled > *expectedLength - done) {
      throw StreamLengthChanged();
    }
    for (std::size_t offset = 0; offset < filled; offset += kCipherBlockSize) {
      transform.CryptBlock(buffer.data() + offset, std::min(kCipherBlockSize, filled - offset));
    }
    if (filled > 0) {
      sink(std::span<const unsigned char>(buffer.data(), filled));
    }
    done += filled;
    if (ended) {
      break;
    }
    filled = fill(source, buffer);
    ended = filled < buffer.size();
  }
  if (expectedLength && done != *expectedLength) {
    throw StreamLengthChanged();
  }
  return done;
}

// The header as opening reads it: the first bytes of the file, missing ones 0.
struct HeaderRead {
  Header bytes{};
  std::size_t count = 0;
};

HeaderRead readHeader(const ByteSource& source, std::optional<std::uint64_t> expectedFileSize) {
  HeaderRead header;
  header.count = fill(source, header.bytes);
  if (expectedFileSize && header.count != std::min<std::uint64_t>(*expectedFileSize, kHeaderSize)) {
    throw StreamLengthChanged();
  }
  return header;
}

} // namespace

StreamLengthChanged::StreamLengthChanged()
    : ScrivletError("Файл изменил размер во время чтения.") {}

std::string encryptDocument(const std::shared_ptr<const KeyMaterial>& key, std::string_view text) {
  const Header header = SealHeader(*key, isShortBody(text.size()));
  std::string file(header.begin(), header.end());
  file.append(text);
  auto* body = reinterpret_cast<unsigned char*>(file.data() + kHeaderSize);
  BodyTransform transform(key, text.size());
  for (std::size_t offset = 0; offset < text.size(); offset += kCipherBlockSize) {
    transform.CryptBlock(body + offset, std::min(kCipherBlockSize, text.size() - offset));
  }
  return file;
}

DecryptedDocument decryptDocument(const std::shared_ptr<const KeyMaterial>& key, std::string_view fileBytes) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(fileBytes.data());
  const std::size_t headerCount = std::min(fileBytes.size(), kHeaderSize);
  const std::uint64_t bodyLength = fileBytes.size() - headerCount;
  const HeaderCheck outcome =
      CheckHeader(*key, std::span<const unsigned char>(bytes, headerCount), isShortBody(bodyLength));
  if (outcome != HeaderCheck::Good) {
    return {outcome, {}};
  }
  DecryptedDocument document{HeaderCheck::Good, std::string(fileBytes.substr(kHeaderSize))};
  auto* body = reinterpret_cast<unsigned char*>(document.text.data());
  BodyTransform transform(key, bodyLength);
  for (std::size_t offset = 0; offset < document.text.size(); offset += kCipherBlockSize) {
    transform.CryptBlock(body + offset, std::min(kCipherBlockSize, document.text.size() - offset));
  }
  return document;
}

std::uint64_t encryptStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                            const ByteSink& sink, std::optional<std::uint64_t> expectedLength) {
  std::vector<unsigned char> buffer = bodyBuffer(expectedLength);
  const std::size_t filled = fill(source, buffer);
  const bool ended = filled < buffer.size();
  std::uint64_t bodyLength = kLongBodyOfUnknownLength;
  if (expectedLength) {
    bodyLength = *expectedLength;
  } else if (ended) {
    bodyLength = filled;
  }
  const Header header = SealHeader(*key, isShortBody(bodyLength));
  // The header goes out only once the first read agrees with the expected length.
  if (expectedLength && (filled > *expectedLength || (ended && filled != *expectedLength))) {
    throw StreamLengthChanged();
  }
  sink(header);
  BodyTransform transform(key, bodyLength);
  return transformBody(transform, buffer, filled, ended, source, sink, expectedLength);
}

HeaderCheck decryptStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                          const ByteSink& sink, std::optional<std::uint64_t> expectedFileSize) {
  const HeaderRead header = readHeader(source, expectedFileSize);
  if (header.count < kHeaderSize) {
    return CheckHeader(*key, std::span<const unsigned char>(header.bytes.data(), header.count), true);
  }
  std::optional<std::uint64_t> expectedBodyLength;
  if (expectedFileSize) {
    expectedBodyLength = *expectedFileSize - kHeaderSize;
  }
  std::vector<unsigned char> buffer = bodyBuffer(expectedBodyLength);
  const std::size_t filled = fill(source, buffer);
  const bool ended = filled < buffer.size();
  std::uint64_t bodyLength = kLongBodyOfUnknownLength;
  if (expectedBodyLength) {
    bodyLength = *expectedBodyLength;
  } else if (ended) {
    bodyLength = filled;
  }
  if (expectedBodyLength && (filled > *expectedBodyLength || (ended && filled != *expectedBodyLength))) {
    throw StreamLengthChanged();
  }
  const HeaderCheck outcome = CheckHeader(*key, header.bytes, isShortBody(bodyLength));
  if (outcome != HeaderCheck::Good) {
    return outcome;
  }
  BodyTransform transform(key, bodyLength);
  transformBody(transform, buffer, filled, ended, source, sink, expectedBodyLength);
  return HeaderCheck::Good;
}

HeaderCheck checkStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                        std::optional<std::uint64_t> expectedFileSize) {
  const HeaderRead header = readHeader(source, expectedFileSize);
  if (header.count < kHeaderSize) {
    return CheckHeader(*key, std::span<const unsigned char>(header.bytes.data(), header.count), true);
  }
  std::uint64_t bodyLength = 0;
  if (expectedFileSize) {
    bodyLength = *expectedFileSize - kHeaderSize;
  } else {
    // Only whether the body reaches 100 bytes matters.
    std::array<unsigned char, 100> lookAhead{};
    bodyLength = fill(source, lookAhead);
  }
  return CheckHeader(*key, header.bytes, isShortBody(bodyLength));
}

} // namespace scrivlet
