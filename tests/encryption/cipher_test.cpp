/*
 * Checks the document cipher against a slower, literal reference and against damaged or misused
 * input. A file from encryptDocument is cut at kHeaderSize: the header part goes through
 * SealHeader and CheckHeader, the rest through BodyTransform, and decryptDocument must agree with
 * both. BodyTransform carries state from call to call, so its blocks have to be fed in order, full
 * ones first and a shorter one only at the end. The later tests run two transforms in turn and
 * break that order on purpose.
 */
#include "encryption/cipher.h"
#include "encryption/document_crypt.h"
#include "encryption/format_constants.h"

#include "reference_cipher.h"
#include "test_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace scrivlet {
namespace {

using testing::firstKey;
using testing::patternedText;
using testing::secondKey;

// Encrypts or decrypts, since the transform is its own inverse. The total length goes in up front
// and the last block is cut to what is left. An empty body makes no CryptBlock call at all, which
// matters because a block of size 0 throws.
std::string transformWhole(const std::shared_ptr<const KeyMaterial>& key, std::string body) {
  BodyTransform transform(key, body.size());
  auto* bytes = reinterpret_cast<unsigned char*>(body.data());
  for (std::size_t offset = 0; offset < body.size(); offset += kCipherBlockSize) {
    transform.CryptBlock(bytes + offset, std::min(kCipherBlockSize, body.size() - offset));
  }
  return body;
}

// Only a view: the text must outlive the span, so pass a named string rather than a temporary that
// ends before the span is used.
std::span<const unsigned char> bytesOf(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Cipher, DocumentsOfEveryLengthClass) {
  struct Case {
    std::size_t length;
    bool isShort;
  };
  // 99 and 100 lie on the two sides of the limit between short and long bodies, and 0 gives a file
  // that is nothing but a header.
  const Case cases[] = {{0, true},     {1, true},      {99, true},     {100, false},
                        {12288, false}, {12289, false}, {24576, false}, {3 * 12288 + 5, false}};
  const auto key = firstKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = patternedText(c.length);
    const std::string file = encryptDocument(key, text);
    ASSERT_EQ(file.size(), kHeaderSize + c.length);
    EXPECT_EQ(isShortBody(c.length), c.isShort);

    // The header is sealed for the length class, and only that class opens it.
    const Header sealed = SealHeader(*key, c.isShort);
    EXPECT_TRUE(std::equal(sealed.begin(), sealed.end(), bytesOf(file).begin()));
    EXPECT_EQ(CheckHeader(*key, bytesOf(file), c.isShort), HeaderCheck::Good);
    // The wrong length class reads as a wrong code, not as a plain file, because the signature
    // bytes still match.
    EXPECT_EQ(CheckHeader(*key, bytesOf(file), !c.isShort), HeaderCheck::WrongCode);

    // The body is the literal transform's, and the transform undoes itself.
    const std::string body = file.substr(kHeaderSize);
    EXPECT_EQ(body, testing::referenceTransform(*key, text).bytes);
    EXPECT_EQ(transformWhole(key, body), text);
    // An empty body equals its empty text, and a body of a few bytes could match by chance, so the
    // difference is asked for only from 8 bytes up.
    if (c.length >= 8) {
      EXPECT_NE(body, text);
    }

    // Deterministic: the same text under the same code gives the same file.
    EXPECT_EQ(encryptDocument(firstKey(), text), file);

    const DecryptedDocument opened = decryptDocument(key, file);
    EXPECT_EQ(opened.outcome, HeaderCheck::Good);
    EXPECT_EQ(opened.text, text);
  }
}

TEST(Cipher, FastTransformMatchesTheBitLoop) {
  // Several keys and lengths, including a key and length for which a cursor step
  // lands on 0 and the run starts at position 0.
  bool sawCursorZero = false;
  // Tries up to 60 keys and stops after the first one that brought a cursor to 0; the remaining
  // lengths for that key are still run.
  for (unsigned seed = 0; seed < 60 && !sawCursorZero; ++seed) {
    const auto key = testing::deriveOrFail(patternedText(200 + seed, seed));
    ASSERT_TRUE(key);
    for (const std::size_t length : {std::size_t{1}, std::size_t{57}, std::size_t{99}, std::size_t{100},
                                     std::size_t{4097}, std::size_t{12288 * 9 + 77}}) {
      const std::string text = patternedText(length, seed + 1);
      const auto reference = testing::referenceTransform(*key, text);
      ASSERT_EQ(transformWhole(key, text), reference.bytes) << "seed " << seed << " length " << length;
      sawCursorZero = sawCursorZero || reference.cursorWasZero;
    }
  }
  // Without this the test could pass without having met the zero cursor it is meant to cover.
  EXPECT_TRUE(sawCursorZero);
}

TEST(Cipher, HeaderCheckOutcomes) {
  const auto key = firstKey();
  const std::string good = encryptDocument(key, "a short text");
  // Seals a header of the short class with any type field. The text behind it stays unencrypted,
  // which does no harm here because only the outcome is compared, not the opened text.
  const auto sealedWithType = [&](const std::shared_ptr<const KeyMaterial>& sealer, std::string_view type) {
    const Header header = testing::referenceSeal(*sealer, true, testing::typeField(type));
    return std::string(header.begin(), header.end()) + "a short text";
  };
  // Ties the helper to the real cipher: if its "txt" header differed from the program's, the rows
  // below would prove nothing.
  ASSERT_EQ(sealedWithType(key, "txt").substr(0, kHeaderSize), good.substr(0, kHeaderSize));

  struct Case {
    const char* name;
    std::string file;
    HeaderCheck expected;
  };
  // The rows also fix the order of the checks: signature, then code, then type, so another code
  // with a foreign type is WrongCode and not NotText. Zero bytes in the type are skipped and case
  // is ignored: the six bytes t,0,x,0,0,t count as "txt". Those strings need an explicit length,
  // or they would end at their first zero.
  std::vector<Case> cases = {
      {"good", good, HeaderCheck::Good},
      {"empty file", "", HeaderCheck::NotEncrypted},
      {"one byte", good.substr(0, 1), HeaderCheck::NotEncrypted},
      {"24 bytes", good.substr(0, 24), HeaderCheck::NotEncrypted},
      {"plain text", "Just some plain text, not encrypted at all.", HeaderCheck::NotEncrypted},
      {"another code", encryptDocument(secondKey(), "a short text"), HeaderCheck::WrongCode},
      {"another code and a foreign type", sealedWithType(secondKey(), "doc"), HeaderCheck::WrongCode},
      {"capitals", sealedWithType(key, "TXT"), HeaderCheck::Good},
      {"mixed case", sealedWithType(key, "tXt"), HeaderCheck::Good},
      {"zero bytes inside", sealedWithType(key, std::string("t\0x\0\0t", 6)), HeaderCheck::Good},
      {"zero bytes first", sealedWithType(key, std::string("\0\0\0\0txt", 7)), HeaderCheck::Good},
      {"foreign type", sealedWithType(key, "doc"), HeaderCheck::NotText},
      {"longer type", sealedWithType(key, "txtx"), HeaderCheck::NotText},
      {"shorter type", sealedWithType(key, "tx"), HeaderCheck::NotText},
      {"no type", sealedWithType(key, ""), HeaderCheck::NotText},
  };
  // Changes one signature byte per case, from offset 17 to the end of the header, so that no byte
  // of it can go unchecked.
  for (std::size_t offset = 17; offset < kHeaderSize; ++offset) {
    std::string changed = good;
    changed[offset] = static_cast<char>(changed[offset] ^ 0x40);
    cases.push_back({"signature byte changed", changed, HeaderCheck::NotEncrypted});
  }
  std::string sealedCheckChanged = good;
  // Byte 3 lies before the signature, so the file is still recognised as encrypted and only the
  // code check fails.
  sealedCheckChanged[3] = static_cast<char>(sealedCheckChanged[3] ^ 1);
  cases.push_back({"code check changed", sealedCheckChanged, HeaderCheck::WrongCode});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written as a sum because the empty and one-byte files are smaller than the header, and
    // subtracting would wrap around.
    const bool isShort = c.file.size() < kHeaderSize + 100;
    EXPECT_EQ(CheckHeader(*key, bytesOf(c.file), isShort), c.expected);
    EXPECT_EQ(decryptDocument(key, c.file).outcome, c.expected);
    EXPECT_EQ(format::carriesFileSignature(bytesOf(c.file)), c.expected != HeaderCheck::NotEncrypted);
  }
}

TEST(Cipher, EachTransformKeepsTheKeyAndCursorItStartedWith) {
  // The encrypted open and save let other commands run between blocks: a new
  // derivation replaces the key in force, and another transform runs meanwhile.
  const std::string text = patternedText(5 * kCipherBlockSize + 321, 4);
  const std::string other = patternedText(3 * kCipherBlockSize + 9, 8);
  const std::string expected = encryptDocument(firstKey(), text).substr(kHeaderSize);
  const std::string expectedOther = encryptDocument(secondKey(), other).substr(kHeaderSize);

  auto keyInForce = testing::deriveOrFail(testing::firstCodeText());
  BodyTransform transform(keyInForce, text.size());
  std::string body = text;
  std::string otherBody = other;
  auto* bytes = reinterpret_cast<unsigned char*>(body.data());
  auto* otherBytes = reinterpret_cast<unsigned char*>(otherBody.data());

  // The outer transform does block 0 here, blocks 1 to 4 in the loop, one after each of the four
  // nested blocks, and its last 321 bytes after the loop.
  transform.CryptBlock(bytes, kCipherBlockSize);
  keyInForce = testing::deriveOrFail(testing::secondCodeText()); // the first key's last owner is the transform
  BodyTransform nested(keyInForce, other.size());
  for (std::size_t offset = 0; offset < other.size(); offset += kCipherBlockSize) {
    nested.CryptBlock(otherBytes + offset, std::min(kCipherBlockSize, other.size() - offset));
    const std::size_t outer = kCipherBlockSize * (offset / kCipherBlockSize + 1);
    transform.CryptBlock(bytes + outer, std::min(kCipherBlockSize, text.size() - outer));
  }
  transform.CryptBlock(bytes + 5 * kCipherBlockSize, 321);

  EXPECT_EQ(body, expected);
  EXPECT_EQ(otherBody, expectedOther);
}

TEST(Cipher, BlocksOutOfSequenceAreRefused) {
  std::string body(3 * kCipherBlockSize, 'x');
  auto* bytes = reinterpret_cast<unsigned char*>(body.data());
  {
    BodyTransform transform(firstKey(), 50);
    // Both refused calls must leave the transform as it was, since the correct 50-byte block that
    // follows still has to succeed.
    EXPECT_THROW(transform.CryptBlock(bytes, 51), std::logic_error);
    EXPECT_THROW(transform.CryptBlock(bytes, 0), std::logic_error);
    transform.CryptBlock(bytes, 50);
    EXPECT_THROW(transform.CryptBlock(bytes, 1), std::logic_error);
  }
  {
    BodyTransform transform(firstKey(), body.size());
    EXPECT_THROW(transform.CryptBlock(bytes, kCipherBlockSize + 1), std::logic_error);
    transform.CryptBlock(bytes, 100);
    // More than a full block is still left (three blocks less 100 bytes), so it is the short block
    // before it that makes this call wrong, not the amount.
    EXPECT_THROW(transform.CryptBlock(bytes, kCipherBlockSize), std::logic_error);
  }
  // A missing key is refused at construction, before any byte could be changed.
  EXPECT_THROW(BodyTransform(nullptr, 10), std::invalid_argument);
}

} // namespace
} // namespace scrivlet
