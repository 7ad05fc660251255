#include "encryption/code_text.h"
#include "encryption/document_crypt.h"
#include "encryption/messages.h"

#include "test_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace scrivlet {
namespace {

using testing::firstKey;
using testing::patternedText;
using testing::secondKey;

constexpr std::size_t kStreamBuffer = 85 * kCipherBlockSize;

// A source that hands out its bytes in pieces of at most `piece`, as a pipe does.
ByteSource sourceOf(const std::string& bytes, std::size_t piece) {
  auto position = std::make_shared<std::size_t>(0);
  return [&bytes, piece, position](std::span<unsigned char> buffer) {
    const std::size_t count = std::min({piece, buffer.size(), bytes.size() - *position});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*position), count, buffer.begin());
    *position += count;
    return count;
  };
}

ByteSink sinkInto(std::string& out) {
  return [&out](std::span<const unsigned char> bytes) { out.append(bytes.begin(), bytes.end()); };
}

TEST(DocumentStream, StreamsGiveTheSameBytesAsTheWholeDocument) {
  const std::size_t lengths[] = {0,     1,        99,
                                 100,   12289,    kStreamBuffer - 1,
                                 kStreamBuffer, kStreamBuffer + 1, 2 * kStreamBuffer + 100};
  for (const std::size_t length : lengths) {
    for (const bool lengthKnown : {true, false}) {
      for (const std::size_t piece : {std::size_t{4096}, std::size_t{70001}}) {
        SCOPED_TRACE(::testing::Message() << length << (lengthKnown ? " known" : " unknown") << " piece " << piece);
        const std::string text = patternedText(length, 3);
        const std::string expected = encryptDocument(firstKey(), text);

        std::string file;
        const auto knownLength = lengthKnown ? std::optional<std::uint64_t>(length) : std::nullopt;
        EXPECT_EQ(encryptStream(firstKey(), sourceOf(text, piece), sinkInto(file), knownLength), length);
        EXPECT_TRUE(file == expected);

        std::string opened;
        const auto knownSize = lengthKnown ? std::optional<std::uint64_t>(file.size()) : std::nullopt;
        EXPECT_EQ(decryptStream(firstKey(), sourceOf(file, piece), sinkInto(opened), knownSize), HeaderCheck::Good);
        EXPECT_TRUE(opened == text);
        EXPECT_EQ(checkStream(firstKey(), sourceOf(file, piece), knownSize), HeaderCheck::Good);
      }
    }
  }
}

TEST(DocumentStream, RefusedFilesWriteNothing) {
  const std::string text = patternedText(300);
  const std::string file = encryptDocument(firstKey(), text);
  struct Case {
    const char* name;
    std::string file;
    HeaderCheck expected;
  };
  const Case cases[] = {
      {"empty", "", HeaderCheck::NotEncrypted},
      {"shorter than the header", file.substr(0, 20), HeaderCheck::NotEncrypted},
      {"plain text", text, HeaderCheck::NotEncrypted},
      {"another code", encryptDocument(secondKey(), text), HeaderCheck::WrongCode},
      {"same header, short body", file.substr(0, kHeaderSize + 99), HeaderCheck::WrongCode},
  };
  for (const Case& c : cases) {
    for (const bool sizeKnown : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (sizeKnown ? " known" : " unknown"));
      const auto knownSize = sizeKnown ? std::optional<std::uint64_t>(c.file.size()) : std::nullopt;
      std::string out;
      EXPECT_EQ(decryptStream(firstKey(), sourceOf(c.file, 1000), sinkInto(out), knownSize), c.expected);
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(checkStream(firstKey(), sourceOf(c.file, 1000), knownSize), c.expected);
    }
  }
}

TEST(DocumentStream, AFileThatChangesSizeWhileReadIsAnError) {
  const std::string text = patternedText(2 * kStreamBuffer + 5000);
  const std::string file = encryptDocument(firstKey(), text);
  struct Case {
    const char* name;
    std::size_t actual;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"grew, short", 120, 60},
      {"shrank, short", 60, 120},
      {"grew, long", text.size(), text.size() - 1},
      {"shrank, long", text.size() - 1, text.size()},
      {"grew by a buffer", text.size(), text.size() - kStreamBuffer},
      {"shrank to nothing", 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = text.substr(0, c.actual);
    std::string out;
    EXPECT_THROW(encryptStream(firstKey(), sourceOf(source, 8192), sinkInto(out), c.expected), StreamLengthChanged);

    const std::string encrypted = file.substr(0, kHeaderSize + c.actual);
    EXPECT_THROW(decryptStream(firstKey(), sourceOf(encrypted, 8192), sinkInto(out), kHeaderSize + c.expected),
                 StreamLengthChanged);
  }
}

TEST(CodeTextFile, LineEndsBecomeCrLf) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"a\r\r\nb", "a\r\n\r\nb"},
      {std::string("\0\t\xFF\r", 4), std::string("\0\t\xFF\r\n", 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeTextFromFileBytes(c.bytes), c.text);
  }
}

TEST(Messages, SentencesOfTheRefusals) {
  EXPECT_EQ(derivationMessage(Derivation::Derived), "");
  EXPECT_EQ(derivationMessage(Derivation::NoCode), "Нет кода");
  EXPECT_EQ(derivationMessage(Derivation::TooFewCharacters), "Мало символов кода. Должно быть боле 30 символов.");
  EXPECT_FALSE(derivationMessage(Derivation::NoUsableDigits).empty());
  EXPECT_EQ(headerCheckMessage(HeaderCheck::Good), "");
  EXPECT_EQ(headerCheckMessage(HeaderCheck::NotEncrypted), "Этот файл не зашифрован");
  EXPECT_EQ(headerCheckMessage(HeaderCheck::WrongCode), "С этим кодом файл не дешифруется");
  EXPECT_EQ(headerCheckMessage(HeaderCheck::NotText), "ЭТО НЕ ТЕКСТОВЫЙ ФАЙЛ");
}

} // namespace
} // namespace scrivlet
