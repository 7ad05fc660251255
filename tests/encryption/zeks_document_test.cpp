// The ".zeks" format as the program's document format, built without a window: the
// files it claims, its refusals before a transfer begins, its files written and read
// back under the code in force, the key it keeps between an open and a save, and the
// registry's choice between the two encrypted formats.

#include "documents/document_formats.h"
#include "documents/plain_text_format.h"
#include "encryption/document_crypt.h"
#include "encryption/encrypted_formats.h"
#include "encryption/key_store.h"
#include "encryption/messages.h"
#include "encryption/zeks_code.h"
#include "encryption/zeks_format.h"
#include "platform/error.h"
#include "platform/file_lock.h"

#include "test_keys.h"
#include "zeks_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace scrivlet {
namespace {

using namespace testing;

/// Paces a transfer without a window: counts the pauses, sleeps through lock waits.
class CountingPace final : public TransferPace {
public:
  void report(std::uint64_t /*done*/, std::uint64_t /*total*/) override {}
  void letPendingMessagesRun() override { ++pauses; }
  const LockWait& lockWait() const override { return m_wait; }

  int pauses = 0;

private:
  LockWait m_wait;
};

// Returns a shared pointer so that a test can keep hold of the code it gives to the key store and
// look at the key kept in it. Two calls with the same text make two separate codes, each with a
// kept key of its own.
std::shared_ptr<ZeksCode> codeOf(std::string_view codeText, bool exactIn1251 = true) {
  return std::make_shared<ZeksCode>(codeText, exactIn1251);
}

// Drives one format object directly, without the registry. save and open each begin a transfer of
// their own, so they work under whatever code is in force at that call; a test changes the code
// between calls to see what follows.
class ZeksDocuments : public ::testing::Test {
protected:
  // The format is given its derivation parameters here, and the kept-key test checks against the
  // same kCheapKdf.
  ZeksDocuments() : zeks(keys, kCheapKdf) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeks_document_test-XXXXXX";
    folder = ::mkdtemp(pattern.data());
  }
  ~ZeksDocuments() override { std::filesystem::remove_all(folder); }

  std::string path(const std::string& name) const { return folder + "/" + name; }

  // Overwrites an existing file, which lets a test put different bytes under one name; the stream
  // is closed before the path is returned.
  std::string file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  // Stream buffer iterators copy raw bytes and skip no blanks. A file that cannot be opened reads
  // as an empty string.
  static std::string readBack(const std::string& at) {
    std::ifstream in(at, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  /// Writes text under the code in force and returns the file's bytes.
  std::string save(const std::string& name, std::string_view text, TextEncoding encoding = TextEncoding::Windows1251) {
    CountingPace pace;
    // Needs a code in force that is exact in 1251, otherwise there is no transfer to write with.
    const TransferStart start = zeks.beginTransfer();
    EXPECT_TRUE(start.transfer) << start.refusal;
    start.transfer->write(path(name), text, encoding, pace);
    return readBack(path(name));
  }

  /// Opens the file under the code in force as the open command does: the check,
  /// then the read. The refusal's sentence, or the text and its stated encoding.
  struct Opened {
    // Empty after a successful open. On a refusal the other two fields stay empty.
    std::string refusal;
    std::string text;
    std::optional<TextEncoding> encoding;
  };
  // A refusal can come from three places: no usable code when the transfer begins, a failed check
  // of the file, or an error thrown while the body is read. All three end up in the same field, so
  // tests need not know which stage refused.
  Opened open(const std::string& at) {
    const TransferStart start = zeks.beginTransfer();
    if (!start.transfer) {
      return {start.refusal, {}, {}};
    }
    if (const ReadCheck check = start.transfer->checkFile(at); !check.readable) {
      return {check.refusal, {}, {}};
    }
    CountingPace pace;
    try {
      // The text is local to the try block, so when read throws, nothing it had gathered reaches
      // the caller.
      std::string text = start.transfer->read(pace);
      return {{}, std::move(text), start.transfer->statedEncoding()};
    } catch (const ScrivletError& error) {
      // The sentence is copied into a string before the exception object goes away.
      return {error.what(), {}, {}};
    }
  }

  // The salt lies unencrypted in the header, so no key is needed to read it. The bytes must reach
  // past the end of the salt, as copy_n checks no bounds.
  static ZeksSalt saltOf(const std::string& fileBytes) {
    ZeksSalt salt{};
    std::copy_n(fileBytes.begin() + zeks::offset::kSalt, salt.size(), salt.begin());
    return salt;
  }

  // Declared before zeks, whose constructor is given this store, so that it is built first and
  // destroyed last.
  KeyStore keys;
  ZeksFormat zeks;
  std::string folder;
};

TEST_F(ZeksDocuments, ClaimsItsNameAndItsMagicAndAddsItsExtensionOnce) {
  EXPECT_TRUE(zeks.claimsName("/home/a/notes.zeks", NameCase::Exact));
  EXPECT_FALSE(zeks.claimsName("/home/a/notes.ZEKS", NameCase::Exact));
  EXPECT_TRUE(zeks.claimsName("/home/a/notes.ZEKS", NameCase::Any));
  EXPECT_FALSE(zeks.claimsName("/home/a.zeks/notes", NameCase::Any));
  EXPECT_EQ(zeks.nameWithExtension("/home/a/notes"), "/home/a/notes.zeks");
  EXPECT_EQ(zeks.nameWithExtension("/home/a/notes.zeks"), "/home/a/notes.zeks");
  // The extension of the other encrypted format is not replaced: notes.zek5 becomes
  // notes.zek5.zeks.
  EXPECT_EQ(zeks.nameWithExtension("/home/a/notes.zek5"), "/home/a/notes.zek5.zeks");

  const std::string file = zeksFileOf("text", zeks::kDefaultChunkSize);
  // Only the magic is the signature here, while the .zek5 format asks for its entire header.
  ASSERT_EQ(zeks.signatureSize(), zeks::kMagic.size());
  EXPECT_TRUE(zeks.claimsContent(bytesOf(file).first(zeks.signatureSize())));
  EXPECT_FALSE(zeks.claimsContent(bytesOf(file).first(zeks.signatureSize() - 1)));
  // A .zek5 file must not be claimed, or the first bytes could not choose between the two formats.
  // The temporary file string lives until the end of the statement, so the span into it stays
  // valid.
  EXPECT_FALSE(zeks.claimsContent(bytesOf(encryptDocument(firstKey(), "text")).first(zeks.signatureSize())));
}

TEST_F(ZeksDocuments, RefusesToBeginWithoutACodeOrUnderOneThatLostCharactersTo1251) {
  // The file does not exist, yet the answer concerns the code: the refusal comes before the file
  // is looked at.
  EXPECT_EQ(open(path("any.zeks")).refusal, kNoCodeMessage);
  // The text is the same as in the accepted case below; the flag alone brings the refusal.
  keys.takeKey(firstKey(), codeOf(kZeksCodeText, false));
  EXPECT_EQ(zeks.beginTransfer().refusal, kCodeBeyond1251Message);
  keys.takeKey(firstKey(), codeOf(kZeksCodeText));
  EXPECT_TRUE(zeks.beginTransfer().transfer);
  // Withdrawing the key takes the code away with it, so the refusal is again the one for no code.
  keys.withdrawKey();
  EXPECT_EQ(zeks.beginTransfer().refusal, kNoCodeMessage);
}

TEST_F(ZeksDocuments, FilesReadBackInTheEncodingTheyStateAndAsTheStreamReaderReadsThem) {
  keys.takeKey(firstKey(), codeOf(kZeksCodeText));
  // The lengths cover an empty text, a short one, one that fills its chunk exactly and so needs an
  // empty final chunk, and one that spans three chunks.
  for (const std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{zeks::kDefaultChunkSize},
                                   std::size_t{2 * zeks::kDefaultChunkSize + 17}}) {
    for (const TextEncoding encoding : {TextEncoding::Windows1251, TextEncoding::Koi8R}) {
      SCOPED_TRACE(std::to_string(length) + " bytes in " + std::string(encodingName(encoding)));
      const std::string text = sampleText(length);
      const std::string bytes = save("doc.zeks", text, encoding);
      // The stream reader decodes the same bytes without the format class, so an error shared by
      // the writing and reading transfers would still show.
      const ZeksReadBack core = readZeksFile(bytes);
      EXPECT_EQ(core.failure.outcome, ZeksRead::Good);
      EXPECT_EQ(core.released, text);
      const Opened opened = open(path("doc.zeks"));
      EXPECT_EQ(opened.refusal, "");
      EXPECT_EQ(opened.text, text);
      // The encoding is an optional, so a file that stated none would fail this comparison too.
      EXPECT_EQ(opened.encoding, encoding);
    }
  }
}

TEST_F(ZeksDocuments, SavesUnderOneCodeShareAKeyAndANewCodeDerivesAFreshOne) {
  const std::shared_ptr<ZeksCode> code = codeOf(kZeksCodeText);
  keys.takeKey(firstKey(), code);
  const std::string first = save("first.zeks", "one");
  // The save has left its derived key with the code. Holding the pointer keeps that key alive and
  // lets later lines compare identity, which an equal key derived anew would not pass.
  const std::shared_ptr<const ZeksKey> kept = code->keptKey();
  ASSERT_TRUE(kept);
  const std::string second = save("second.zeks", "one");
  EXPECT_EQ(code->keptKey(), kept) << "no second derivation";
  EXPECT_EQ(saltOf(first), saltOf(second));
  EXPECT_NE(first, second) << "each file has a stream header of its own";

  // Opening a file of that salt uses the kept key; one of another salt derives its own.
  EXPECT_EQ(open(path("first.zeks")).text, "one");
  EXPECT_EQ(code->keptKey(), kept);
  // This file carries the fixed salt, not the one drawn by the first save, so the kept key does
  // not fit it.
  file("other.zeks", zeksFileOf("other", zeks::kDefaultChunkSize));
  EXPECT_EQ(open(path("other.zeks")).text, "other");
  // The code keeps the key used last: opening the other file has replaced the earlier one.
  EXPECT_TRUE(code->keptKey()->derivedWith(kFixedSalt, kCheapKdf));

  // The same words set again as a new code: the next save draws a new salt.
  keys.takeKey(firstKey(), codeOf(kZeksCodeText));
  EXPECT_NE(saltOf(save("third.zeks", "one")), saltOf(first));
}

TEST_F(ZeksDocuments, RefusedFilesGiveTheirOwnSentenceAndNoText) {
  keys.takeKey(firstKey(), codeOf(kZeksCodeText));
  // Text of 3000 bytes in chunks of 1000 gives three full chunks and an empty final one.
  const std::string good = zeksFileOf(sampleText(3 * 1000), 1000);
  // Offset of the second chunk's length field: past the header and past the first chunk, which is
  // its length field, 1000 bytes of text and the 17 bytes that libsodium's secretstream adds.
  const std::size_t secondChunk = zeks::kHeaderSize + zeks::kChunkLengthSize + 1000 + 17;
  struct Case {
    const char* name;
    std::function<std::string()> bytes;
    ZeksFailure failure;
  };
  const Case cases[] = {
      {"a plain text", [] { return std::string("plain words, long enough for a header"); }, {ZeksRead::NotZeks}},
      {"an empty file", [] { return std::string(); }, {ZeksRead::NotZeks}},
      {"a header byte changed",
       [&] {
         std::string bytes = good;
         // The CRC is left as it was, so the change shows as damage. With the CRC recomputed, a
         // changed salt would read as a wrong code.
         bytes[zeks::offset::kSalt] ^= 1;
         return bytes;
       },
       {ZeksRead::DamagedHeader}},
      {"a body bit flipped",
       [&] {
         std::string bytes = good;
         // Hits the sealed bytes of the second chunk, ten past its length field. The failure names
         // chunk 2 and the offset where that chunk starts, not the offset of the changed byte.
         bytes[secondChunk + zeks::kChunkLengthSize + 10] ^= 0x10;
         return bytes;
       },
       {ZeksRead::DamagedChunk, 2, secondChunk}},
      {"cut before the end", [&] { return good.substr(0, good.size() - 1); }, {ZeksRead::CutFile}},
      {"bytes after the end", [&] { return good + "x"; }, {ZeksRead::BytesAfterEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened opened = open(file("doc.zeks", c.bytes()));
    EXPECT_EQ(opened.refusal, zeksReadMessage(c.failure));
    // Holds even for the damaged second chunk, where the first one verified: an open yields the
    // whole text or none.
    EXPECT_EQ(opened.text, "");
  }

  // A file of another code is told apart from a damaged one.
  keys.takeKey(firstKey(), codeOf("Another code text for the sealed format, also long enough"));
  file("doc.zeks", good);
  EXPECT_EQ(open(path("doc.zeks")).refusal, "С этим кодом файл не дешифруется");
}

TEST(EncryptedFormatChoice, TheFirstBytesChooseThenTheNameThenTheOldestFormat) {
  const KeyStore keys;
  DocumentFormats formats(std::make_unique<PlainTextFormat>());
  addEncryptedFormats(formats, keys);
  const DocumentFormat& zek5 = *formats.claimingName("a.zek5", NameCase::Exact);
  const DocumentFormat& zeks = *formats.claimingName("a.zeks", NameCase::Exact);
  // The list order and the default differ: .zeks is listed first, yet openedBy answers with .zek5.
  EXPECT_EQ(formats.listedFor(OpenCommand::Encrypted), (std::vector{&zeks, &zek5}));
  EXPECT_EQ(&formats.openedBy(OpenCommand::Encrypted), &zek5);

  std::string pattern = std::filesystem::temp_directory_path().string() + "/format_choice-XXXXXX";
  const std::string folder = ::mkdtemp(pattern.data());
  const auto file = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return folder + "/" + name;
  };
  const std::string sealed = zeksFileOf("text", 1000);
  const std::string old = encryptDocument(firstKey(), "text");
  struct Case {
    std::string path;
    const DocumentFormat* encrypted;
  };
  // The files are written while the table is initialised, so they exist before the loop. Content
  // outranks the name, as in sealed.zek5; without a known signature the name decides in any case,
  // as in plain.ZEKS; plain.txt gives neither and falls to .zek5. A missing file has no bytes to
  // read, so its name decides.
  const Case cases[] = {
      {file("sealed.zek5", sealed), &zeks},   {file("old.zeks", old), &zek5},
      {file("plain.ZEKS", "plain"), &zeks},   {file("plain.txt", "plain"), &zek5},
      {file("sealed.txt", sealed), &zeks},    {folder + "/missing.zeks", &zeks},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&formats.readingFile(OpenCommand::Encrypted, c.path), c.encrypted) << c.path;
    // For the plain text command neither content nor name matters, even when the file is a sealed
    // one.
    EXPECT_EQ(&formats.readingFile(OpenCommand::PlainText, c.path), &formats.openedBy(OpenCommand::PlainText));
  }
  EXPECT_EQ(formats.encryptedFormatOfFile(folder + "/sealed.txt"), &zeks);
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace scrivlet
