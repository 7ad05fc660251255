// The ".zeks" format end to end: round trips, the key's password, and every kind of
// damage a reader must tell apart, each refused before any text of the damaged part
// is handed out.

#include "encryption/messages.h"
#include "encryption/zeks_stream.h"

#include "zeks_test_support.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace scrivlet {
namespace {

using testing::readZeksFile;
using testing::sampleText;
using testing::zeksFileOf;

// Small enough that texts of a few hundred bytes span several chunks, which keeps the loops over
// every byte and every length short.
constexpr std::uint32_t kSmallChunk = 64;
// What a chunk occupies beyond its text: the four-byte length field and the 17 bytes added by
// secretstream. A full small chunk therefore takes 64 + 21 = 85 bytes.
constexpr std::size_t kChunkOverhead = zeks::kChunkLengthSize + 17;

// A text that ends exactly on a chunk border is followed by an empty FINAL chunk, so the number of
// chunks is length / 64 + 1: 63 bytes make one chunk, 64 make two and 337 make six.
TEST(ZeksFormat, RoundTripsWithAnEmptyFinalChunkAfterFullChunks) {
  struct Case {
    std::size_t length;
    std::size_t chunks; // FINAL included
  };
  const Case cases[] = {{0, 1}, {1, 1}, {kSmallChunk - 1, 1}, {kSmallChunk, 2}, {kSmallChunk + 1, 2},
                        {2 * kSmallChunk, 3}, {5 * kSmallChunk + 17, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = sampleText(c.length);
    // The text goes in by pieces of 5 bytes, which do not line up with the chunks. zeksFileOf
    // gives the same bytes for the same text and settings, and the comparison of whole files below
    // depends on that.
    const std::string file = zeksFileOf(text, kSmallChunk, 5);
    // For 65 bytes of text this is the header, then 2 * 21 + 65 = 107 bytes.
    EXPECT_EQ(file.size(), zeks::kHeaderSize + c.chunks * kChunkOverhead + c.length);
    // The chunks follow the chunk size, not the pieces the text came in.
    EXPECT_EQ(file, zeksFileOf(text, kSmallChunk, 1000));
    // The reader gets the file one byte at a time, so every field arrives in parts, and then in
    // pieces that hold many chunks at once.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      const auto back = readZeksFile(file, testing::kZeksCodeText, piece);
      // A default failure means a good read, with no chunk named.
      EXPECT_EQ(back.failure, ZeksFailure{});
      EXPECT_EQ(back.released, text);
    }
  }
}

TEST(ZeksFormat, RoundTripsAtTheDefaultChunkSize) {
  // Three full chunks and a FINAL one of 123 bytes, hence the four overheads in the size below.
  const std::string text = sampleText(3 * zeks::kDefaultChunkSize + 123);
  const std::string file = zeksFileOf(text, zeks::kDefaultChunkSize, 10000);
  EXPECT_EQ(file.size(), zeks::kHeaderSize + 4 * kChunkOverhead + text.size());
  EXPECT_EQ(readZeksFile(file).released, text);
}

TEST(ZeksFormat, HeaderKeepsTheEncodingAndAFreshWriterDrawsAFreshStream) {
  for (const TextEncoding encoding : kTextEncodings) {
    const std::string file = zeksFileOf("text", kSmallChunk, 1000, encoding);
    ZeksReader reader(testing::sourceOf(file));
    // The header is read without any code. It has to be, as the salt and the derivation parameters
    // needed to make the key are found in it.
    ASSERT_EQ(reader.readHeader(), ZeksRead::Good);
    EXPECT_EQ(reader.header().encoding, encoding);
    EXPECT_EQ(reader.header().chunkSize, kSmallChunk);
    EXPECT_EQ(reader.header().salt, testing::kFixedSalt);
    EXPECT_EQ(reader.header().kdf, testing::kCheapKdf);
  }
  std::vector<std::string> files(2);
  for (std::string& file : files) {
    // The writer hands its output to this function, which appends to the string of the current
    // round.
    ZeksWriter writer(testing::cheapZeksKey(), TextEncoding::Utf8,
                      [&](std::span<const unsigned char> bytes) { file.append(bytes.begin(), bytes.end()); });
    writer.write(testing::bytesOf("same text"));
    // Writes the FINAL chunk; without it the file would read as cut.
    writer.finish();
    EXPECT_EQ(readZeksFile(file).released, "same text");
  }
  // Key and text are the same, so the difference comes from the stream header that each writer
  // draws for itself.
  EXPECT_NE(files[0], files[1]);
}

TEST(ZeksKeyDerivation, PasswordIsTheCutCodeTextWithoutBlanks) {
  using testing::cheapZeksKey;
  // The blanks sit inside the text, a space and a CR LF, so trimming only the ends would not give
  // the same key.
  const auto key = cheapZeksKey("0123456789 abcdefghij\r\nABCDEFGHIJ");
  const auto sameWithoutBlanks = cheapZeksKey("0123456789abcdefghijABCDEFGHIJ");
  ASSERT_TRUE(key && sameWithoutBlanks);
  EXPECT_TRUE(std::ranges::equal(key->bodyKey(), sameWithoutBlanks->bodyKey()));
  EXPECT_TRUE(std::ranges::equal(key->headerKey(), sameWithoutBlanks->headerKey()));
  // The header and the body are protected by two different keys made from one password.
  EXPECT_FALSE(std::ranges::equal(key->headerKey(), key->bodyKey()));

  // Exactly as long as the part of a code that counts, so whatever is appended must leave the key
  // unchanged.
  const std::string longCode = sampleText(13000);
  const auto cut = cheapZeksKey(longCode);
  const auto longer = cheapZeksKey(longCode + "beyond the cut");
  ASSERT_TRUE(cut && longer);
  EXPECT_TRUE(std::ranges::equal(cut->bodyKey(), longer->bodyKey()));

  const auto otherSalt = deriveZeksKey(longCode, ZeksSalt{}, testing::kCheapKdf).key;
  ASSERT_TRUE(otherSalt);
  EXPECT_FALSE(std::ranges::equal(cut->bodyKey(), otherSalt->bodyKey()));
  // A key remembers the salt and the parameters it was made with. This is how a kept key can be
  // matched to a file without deriving it again.
  EXPECT_TRUE(cut->derivedWith(testing::kFixedSalt, testing::kCheapKdf));
  EXPECT_FALSE(otherSalt->derivedWith(testing::kFixedSalt, testing::kCheapKdf));
}

TEST(ZeksKeyDerivation, RefusesCodesOfTooFewCharacters) {
  struct Case {
    std::string code;
    Derivation outcome;
  };
  // The text is first cut to 13000 characters, then stripped of blanks, then counted, and 30 must
  // remain. In the last row the cut leaves 12980 blanks and 20 letters, which is too few;
  // stripping first would have counted all 40. A text of blanks alone counts as no code, not as a
  // short one.
  const Case cases[] = {{"", Derivation::NoCode},
                        {" \r\n  ", Derivation::NoCode},
                        {std::string(29, 'x') + "  \r\n", Derivation::TooFewCharacters},
                        {std::string(30, 'x'), Derivation::Derived},
                        // Only the first 13000 characters count, blanks included.
                        {std::string(12980, ' ') + std::string(40, 'x'), Derivation::TooFewCharacters}};
  for (const Case& c : cases) {
    const ZeksKeyResult result = deriveZeksKey(c.code, testing::kFixedSalt, testing::kCheapKdf);
    EXPECT_EQ(result.outcome, c.outcome) << c.code.size();
    // A key is returned exactly when the outcome is Derived.
    EXPECT_EQ(result.key != nullptr, c.outcome == Derivation::Derived);
  }
}

TEST(ZeksFormat, ClaimsAFileByItsMagic) {
  const std::string file = zeksFileOf("", kSmallChunk);
  EXPECT_TRUE(startsWithZeksMagic(testing::bytesOf(file)));
  // The magic is eight bytes long: eight are enough and seven are not.
  EXPECT_TRUE(startsWithZeksMagic(testing::bytesOf(std::string_view(file).substr(0, 8))));
  EXPECT_FALSE(startsWithZeksMagic(testing::bytesOf(std::string_view(file).substr(0, 7))));
  // The letters ZEKS alone do not suffice; the bytes after them have to match as well.
  EXPECT_FALSE(startsWithZeksMagic(testing::bytesOf("ZEKS\n\n\x1A\nrest")));
  EXPECT_FALSE(startsWithZeksMagic({}));
}

TEST(ZeksFormat, WrongCodeIsToldFromDamage) {
  const std::string file = zeksFileOf(sampleText(100), kSmallChunk);
  // The file itself is intact, so only the key differs and the refusal comes before any text is
  // released.
  const auto back = readZeksFile(file, "Another code text altogether, long enough to count");
  EXPECT_EQ(back.failure.outcome, ZeksRead::WrongCode);
  EXPECT_EQ(back.released, "");
  EXPECT_EQ(zeksReadMessage(back.failure), "С этим кодом файл не дешифруется");
}

// A header field rewritten and the CRC made good again, as a later version or a
// hostile file would: each is told by its own outcome, in the order of the checks.
TEST(ZeksTamper, RewrittenHeaderFieldsWithAGoodCrc) {
  struct Case {
    const char* what;
    // Offset in the file where the bytes below are written. They may be fewer than the field
    // holds, and the rest of the field keeps its original value.
    std::size_t at;
    std::vector<unsigned char> bytes;
    ZeksRead outcome;
  };
  // Numbers are little-endian: 00 1C is 7168, or 7 KiB; 01 20 is 8193; 00 04 00 40 is 1 GiB and
  // 1024 bytes. Memory of 2^63 has only its top byte set, so a reader looking at the low 32 bits
  // would take it for zero and report damage instead of OverCaps. The last four rows hold values
  // that pass the range checks, 65536 being the largest chunk size, so they are refused only once
  // the key is tried, as a wrong code.
  const Case cases[] = {
      {"version 2", zeks::offset::kVersion, {2}, ZeksRead::NewerVersion},
      {"version 0", zeks::offset::kVersion, {0}, ZeksRead::DamagedHeader},
      {"version 1, other length", zeks::offset::kHeaderLength, {100, 0}, ZeksRead::DamagedHeader},
      {"no passes", zeks::offset::kPasses, {0, 0, 0, 0}, ZeksRead::DamagedHeader},
      {"11 passes", zeks::offset::kPasses, {11, 0, 0, 0}, ZeksRead::OverCaps},
      {"memory below 8 KiB", zeks::offset::kMemory, {0x00, 0x1C, 0, 0, 0, 0, 0, 0}, ZeksRead::DamagedHeader},
      {"memory not whole KiB", zeks::offset::kMemory, {0x01, 0x20, 0, 0, 0, 0, 0, 0}, ZeksRead::DamagedHeader},
      {"memory 1 GiB + 1 KiB", zeks::offset::kMemory, {0, 0x04, 0, 0x40, 0, 0, 0, 0}, ZeksRead::OverCaps},
      {"memory 2^63", zeks::offset::kMemory, {0, 0, 0, 0, 0, 0, 0, 0x80}, ZeksRead::OverCaps},
      {"chunk size 0", zeks::offset::kChunkSize, {0, 0, 0, 0}, ZeksRead::DamagedHeader},
      {"chunk size 65537", zeks::offset::kChunkSize, {1, 0, 1, 0}, ZeksRead::DamagedHeader},
      {"encoding 0", zeks::offset::kEncoding, {0}, ZeksRead::DamagedHeader},
      {"encoding 5", zeks::offset::kEncoding, {5}, ZeksRead::DamagedHeader},
      {"salt", zeks::offset::kSalt, {0x42}, ZeksRead::WrongCode},
      {"chunk size 65536", zeks::offset::kChunkSize, {0, 0, 1, 0}, ZeksRead::WrongCode},
      {"stream header", zeks::offset::kStreamHeader + 23, {0x42}, ZeksRead::WrongCode},
      {"MAC", zeks::offset::kMac + 31, {0x42}, ZeksRead::WrongCode},
  };
  const std::string original = zeksFileOf(sampleText(100), kSmallChunk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy, so changes do not add up.
    std::string file = original;
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(c.at));
    // Computed after the change, over everything before the CRC field. With a stale CRC every row
    // would end as DamagedHeader and the checks behind it would not be reached.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(file.data()), static_cast<uInt>(zeks::offset::kCrc)));
    for (std::size_t index = 0; index < 4; ++index) {
      // Stores the lowest byte first: the shift brings byte number index down and the cast keeps
      // just that one.
      file[zeks::offset::kCrc + index] = static_cast<char>(crc >> (8 * index));
    }
    const auto back = readZeksFile(file);
    EXPECT_EQ(back.failure.outcome, c.outcome);
    EXPECT_EQ(back.released, "");
    EXPECT_FALSE(zeksReadMessage(back.failure).empty());
  }
}

// A later version may lay its header out otherwise: its length field says how much
// the CRC covers, so the reader still tells it from damage.
TEST(ZeksTamper, LaterVersionWithALongerHeader) {
  std::string file(zeks::kMagic.begin(), zeks::kMagic.end());
  file += '\x02';
  // The explicit length of 2 is needed because the second byte is zero and would otherwise end the
  // literal.
  file += std::string("\xC8\x00", 2); // 200 bytes
  // Eight bytes of magic, one of version and two of length make 11, and four are kept for the CRC,
  // so 185 filler bytes bring the header to 200.
  file += std::string(200 - file.size() - 4, '\x5A');
  const auto crc =
      static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(file.data()), static_cast<uInt>(file.size())));
  for (std::size_t index = 0; index < 4; ++index) {
    file += static_cast<char>(crc >> (8 * index));
  }
  EXPECT_EQ(readZeksFile(file).failure.outcome, ZeksRead::NewerVersion);
  // Spoils the CRC itself. A version number counts only under a good CRC, so the same header is
  // now damaged and no longer newer.
  file.back() = static_cast<char>(file.back() ^ 1);
  EXPECT_EQ(readZeksFile(file).failure.outcome, ZeksRead::DamagedHeader);
}

// Chunks sealed under the right key but tagged PUSH or REKEY, which no writer of the
// format makes, are damage like any other.
TEST(ZeksTamper, ChunksWithATagOtherThanMessageOrFinal) {
  const auto key = testing::cheapZeksKey();
  ASSERT_TRUE(key);
  for (const int tag : {crypto_secretstream_xchacha20poly1305_TAG_PUSH, crypto_secretstream_xchacha20poly1305_TAG_REKEY}) {
    crypto_secretstream_xchacha20poly1305_state state;
    ZeksHeader header;
    header.chunkSize = kSmallChunk;
    // Fills in the stream header, so it must run before the header is encoded; otherwise the file
    // would carry other bytes than those the chunk is sealed with.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header.streamHeader.data(), key->bodyKey().data());
    const ZeksHeaderBytes headerBytes = encodeZeksHeader(header, *key);
    std::string file(headerBytes.begin(), headerBytes.end());
    // 0x14 is 20: 3 bytes of text and the 17 that secretstream adds. The explicit size keeps the
    // zero bytes.
    const std::string lengthBytes("\x14\x00\x00\x00", 4); // 3 bytes of text
    std::string cipher(20, '\0');
    // The length field is passed as additional data, so it is authenticated along with the text,
    // and the same four bytes must stand before the chunk in the file.
    crypto_secretstream_xchacha20poly1305_push(&state, reinterpret_cast<unsigned char*>(cipher.data()), nullptr,
                                               reinterpret_cast<const unsigned char*>("abc"), 3,
                                               reinterpret_cast<const unsigned char*>(lengthBytes.data()), 4,
                                               static_cast<unsigned char>(tag));
    const auto back = readZeksFile(file + lengthBytes + cipher);
    // The chunk decrypts correctly, so it is the tag alone that makes it damaged.
    EXPECT_EQ(back.failure, (ZeksFailure{ZeksRead::DamagedChunk, 1, zeks::kHeaderSize})) << tag;
    EXPECT_EQ(back.released, "");
  }
}

// The text of the file below has three full chunks and a FINAL one of 10 bytes.
struct ZeksTamperedFile : ::testing::Test {
  // Declared before file, which is built from it during initialisation.
  const std::string text = sampleText(3 * kSmallChunk + 10);
  const std::string file = zeksFileOf(text, kSmallChunk);

  // The index counts from 0, whereas failures number chunks from 1. It holds for indexes 0 to 3,
  // since the chunks before each of those are full: chunk 1 starts 85 bytes after the header. It
  // does not give the end of the file, as the FINAL chunk is shorter.
  static std::size_t chunkStart(std::size_t chunkIndex) {
    return zeks::kHeaderSize + chunkIndex * (kChunkOverhead + kSmallChunk);
  }
  // The text of the chunks before the given one, all a reader may hand out.
  std::string textBefore(std::size_t chunkIndex) const { return text.substr(0, chunkIndex * kSmallChunk); }
};

TEST_F(ZeksTamperedFile, EveryHeaderByteFlipped) {
  for (std::size_t at = 0; at < zeks::kHeaderSize; ++at) {
    std::string damaged = file;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
    const auto back = readZeksFile(damaged);
    // Past the magic the CRC is judged before the fields mean anything. A flipped version byte
    // reads as 254 but is still damage, not a newer version, and a flipped length field does not
    // turn into a cut file.
    EXPECT_EQ(back.failure.outcome, at < zeks::kMagic.size() ? ZeksRead::NotZeks : ZeksRead::DamagedHeader) << at;
    EXPECT_EQ(back.released, "") << at;
  }
}

TEST_F(ZeksTamperedFile, BodyBitsFlippedRefuseTheirChunk) {
  // Samples every fifth byte to keep the run short. As 5 and 8 share no factor, the bit chosen
  // below still goes through all eight positions.
  for (std::size_t at = zeks::kHeaderSize; at < file.size(); at += 5) {
    std::size_t chunk = 0;
    // Finds the chunk that holds this byte and stops at 3, the FINAL one, which runs to the end of
    // the file.
    while (chunk < 3 && at >= chunkStart(chunk + 1)) {
      ++chunk;
    }
    if (at < chunkStart(chunk) + zeks::kChunkLengthSize) {
      continue; // a length field: below
    }
    std::string damaged = file;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
    const auto back = readZeksFile(damaged);
    EXPECT_EQ(back.failure, (ZeksFailure{ZeksRead::DamagedChunk, chunk + 1, chunkStart(chunk)})) << at;
    // Chunks before the damaged one have already been handed out; the damaged one and those after
    // it have not.
    EXPECT_EQ(back.released, textBefore(chunk)) << at;
  }
}

TEST_F(ZeksTamperedFile, ChunkLengthsOutOfRange) {
  struct Case {
    std::size_t chunk;
    // Counts the sealed bytes, so a valid value lies between 17 for an empty chunk and 64 + 17 =
    // 81 for a full one. 16 and 82 are the first values outside. The true length of the last chunk
    // is 27, so 17 + 9 = 26 is in range but wrong, and is caught when the chunk is verified.
    std::uint32_t length;
  };
  // A length beyond the chunk size is refused before anything is read for it: in the
  // last chunk it would otherwise read as a cut file.
  const Case cases[] = {{0, 0}, {0, 16}, {1, kSmallChunk + 18}, {3, kSmallChunk + 18}, {3, 0xFFFFFFFF}, {3, 17 + 9}};
  for (const Case& c : cases) {
    std::string damaged = file;
    for (std::size_t index = 0; index < 4; ++index) {
      damaged[chunkStart(c.chunk) + index] = static_cast<char>(c.length >> (8 * index));
    }
    const auto back = readZeksFile(damaged);
    EXPECT_EQ(back.failure, (ZeksFailure{ZeksRead::DamagedChunk, c.chunk + 1, chunkStart(c.chunk)})) << c.length;
    EXPECT_EQ(back.released, textBefore(c.chunk));
    // The sentence shown to the user has to name the byte where the refused chunk starts.
    EXPECT_NE(zeksReadMessage(back.failure).find(std::to_string(chunkStart(c.chunk))), std::string::npos);
  }
}

// With fewer bytes than the magic the file cannot be recognised at all; from there on, a stop
// inside the header, inside a chunk or exactly between two chunks is a cut, because the FINAL
// chunk has not been seen.
TEST_F(ZeksTamperedFile, EveryTruncationIsACutFile) {
  for (std::size_t length = 0; length < file.size(); ++length) {
    const auto back = readZeksFile(file.substr(0, length));
    EXPECT_EQ(back.failure.outcome, length < zeks::kMagic.size() ? ZeksRead::NotZeks : ZeksRead::CutFile) << length;
    std::size_t wholeChunks = 0;
    // At most three chunks can be whole, since every length tried here is short of the end of the
    // FINAL one. At 85 bytes past the header the first chunk is complete and released; one byte
    // less releases nothing.
    while (wholeChunks < 3 && chunkStart(wholeChunks + 1) <= length) {
      ++wholeChunks;
    }
    EXPECT_EQ(back.released, textBefore(wholeChunks)) << length;
  }
}

// The FINAL chunk itself verifies, but its 10 bytes are held back until the reader knows that the
// file ends there. A second complete file as the tail is refused like any other bytes.
TEST_F(ZeksTamperedFile, BytesAfterTheFinalChunkWithholdIt) {
  for (const std::string& tail : {std::string(1, '\0'), std::string(100, 'x'), file}) {
    const auto back = readZeksFile(file + tail);
    EXPECT_EQ(back.failure.outcome, ZeksRead::BytesAfterEnd);
    EXPECT_EQ(back.released, textBefore(3));
  }
}

TEST_F(ZeksTamperedFile, ChunksSwappedDroppedOrRepeated) {
  const auto chunkBytes = [&](std::size_t chunk) {
    // The last chunk is shorter than the others, so it is taken up to the end of the file instead
    // of up to a computed next start.
    return file.substr(chunkStart(chunk), chunk == 3 ? std::string::npos : chunkStart(chunk + 1) - chunkStart(chunk));
  };
  const std::string header = file.substr(0, zeks::kHeaderSize);
  struct Case {
    const char* what;
    std::string file;
    // Counted from 0, as a place in the rearranged file and not as the chunk's original number.
    std::size_t refusedChunk;
  };
  // Every chunk here is intact, but secretstream chains its state from one to the next, so a chunk
  // verifies only in its own place. Refusal comes at the first place holding the wrong one: with
  // the second dropped, the third stands at index 1. A FINAL chunk moved forward is damage too,
  // and does not pass for an early end.
  const Case cases[] = {
      {"first two swapped", header + chunkBytes(1) + chunkBytes(0) + chunkBytes(2) + chunkBytes(3), 0},
      {"second dropped", header + chunkBytes(0) + chunkBytes(2) + chunkBytes(3), 1},
      {"first repeated", header + chunkBytes(0) + chunkBytes(0) + chunkBytes(1) + chunkBytes(2) + chunkBytes(3), 1},
      {"final moved forward", header + chunkBytes(0) + chunkBytes(3), 1},
  };
  for (const Case& c : cases) {
    const auto back = readZeksFile(c.file);
    EXPECT_EQ(back.failure, (ZeksFailure{ZeksRead::DamagedChunk, c.refusedChunk + 1, chunkStart(c.refusedChunk)}))
        << c.what;
    EXPECT_EQ(back.released, textBefore(c.refusedChunk)) << c.what;
  }
}

TEST(ZeksMessages, EachRefusalHasItsOwnSentence) {
  const ZeksRead refusals[] = {ZeksRead::NotZeks,     ZeksRead::DamagedHeader, ZeksRead::NewerVersion,
                               ZeksRead::OverCaps,    ZeksRead::WrongCode,     ZeksRead::DamagedChunk,
                               ZeksRead::CutFile,     ZeksRead::BytesAfterEnd};
  std::vector<std::string> sentences;
  for (const ZeksRead refusal : refusals) {
    // All outcomes get the same chunk and offset, so any difference between the sentences comes
    // from the outcome alone.
    sentences.push_back(zeksReadMessage({refusal, 7, 1234}));
    EXPECT_FALSE(sentences.back().empty());
  }
  // Sorting brings equal sentences next to each other, and adjacent_find sees only neighbours.
  std::ranges::sort(sentences);
  EXPECT_EQ(std::ranges::adjacent_find(sentences), sentences.end());
  EXPECT_EQ(zeksReadMessage({ZeksRead::DamagedChunk, 7, 1234}),
            "Файл повреждён: блок 7 (с байта 1234) не проходит проверку");
  // A good read has no sentence, so an empty string stands for no refusal.
  EXPECT_EQ(zeksReadMessage({}), "");
}

} // namespace
} // namespace scrivlet
