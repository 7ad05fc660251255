#pragma once

// Files of the ".zeks" format for the tests: a fixed code, salt and stream header, a
// cheap Argon2id cost so that a test derives in a millisecond, and a reader that
// records what it released.

#include "encryption/zeks_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace scrivlet::testing {

inline constexpr std::string_view kZeksCodeText = "A code text for the sealed format, long enough: 0123456789";

/// The least cost libsodium allows: one pass over 8 KiB.
inline constexpr ZeksKdfParameters kCheapKdf{1, 8192};

inline constexpr ZeksSalt kFixedSalt = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

inline ZeksStreamHeader fixedStreamHeader() {
  ZeksStreamHeader header{};
  for (std::size_t index = 0; index < header.size(); ++index) {
    header[index] = static_cast<unsigned char>(0xA0 + index);
  }
  return header;
}

inline std::shared_ptr<const ZeksKey> cheapZeksKey(std::string_view codeText = kZeksCodeText) {
  const ZeksKeyResult result = deriveZeksKey(codeText, kFixedSalt, kCheapKdf);
  EXPECT_EQ(result.outcome, Derivation::Derived);
  return result.key;
}

inline std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

/// The file of a text under the cheap key, with the fixed stream header, written in
/// pieces of the given size to show that the writer's chunks do not follow them.
inline std::string zeksFileOf(std::string_view text, std::uint32_t chunkSize, std::size_t piece = 1000,
                              TextEncoding encoding = TextEncoding::Windows1251) {
  std::string file;
  ZeksWriter writer(
      cheapZeksKey(), encoding, [&](std::span<const unsigned char> bytes) { file.append(bytes.begin(), bytes.end()); },
      chunkSize, fixedStreamHeader());
  for (std::size_t start = 0; start < text.size(); start += piece) {
    writer.write(bytesOf(text.substr(start, piece)));
  }
  writer.finish();
  return file;
}

/// A byte source over a string, handing out at most piece bytes a call.
inline ByteSource sourceOf(const std::string& bytes, std::size_t piece = 4096) {
  return [&bytes, piece, position = std::size_t{0}](std::span<unsigned char> buffer) mutable {
    const std::size_t count = std::min({piece, buffer.size(), bytes.size() - position});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  };
}

struct ZeksReadBack {
  ZeksFailure failure;
  std::string released; ///< every chunk's text the reader handed out
};

/// Reads a file under the code, deriving the key from the header as a program would.
inline ZeksReadBack readZeksFile(const std::string& file, std::string_view codeText = kZeksCodeText,
                                 std::size_t piece = 4096) {
  ZeksReadBack result;
  result.failure = readZeksStream(
      sourceOf(file, piece),
      [&](const ZeksHeader& header) { return deriveZeksKey(codeText, header.salt, header.kdf).key; },
      [&](std::span<const unsigned char> text) { result.released.append(text.begin(), text.end()); });
  return result;
}

/// A text of the given length in which every position differs from its neighbours.
inline std::string sampleText(std::size_t length) {
  std::string text(length, '\0');
  for (std::size_t index = 0; index < length; ++index) {
    text[index] = static_cast<char>('a' + index * 7 % 26);
  }
  return text;
}

} // namespace scrivlet::testing
