// The ".zek5" format built without a window: its names in either case, its
// signature in a real header, the name its save writes to, and the registry's
// answers once it is added.

#include "documents/document_formats.h"
#include "documents/plain_text_format.h"
#include "encryption/cipher.h"
#include "encryption/document_crypt.h"
#include "encryption/encrypted_formats.h"
#include "encryption/key_store.h"
#include "encryption/messages.h"
#include "platform/file_lock.h"
#include "encryption/zek5_format.h"

#include "test_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace scrivlet {
namespace {

using testing::firstKey;
using testing::secondKey;

// The table pins both letter-case modes against the end of the path: a folder ending in .zek5 or a
// further .txt after the extension does not make a match.
TEST(Zek5Format, ClaimsItsExtensionExactlyOrInAnyCaseAsAsked) {
  struct Case {
    std::string_view path;
    bool exact;
    bool anyCase;
  };
  const Case cases[] = {
      {"/home/a/notes.zek5", true, true},       {"/home/a/notes.ZEK5", false, true},
      {"notes.Zek5", false, true},              {"/home/a/notes.zek5.txt", false, false},
      {"/home/a/notes.zek", false, false},      {"/home/a.zek5/notes", false, false},
      {"/home/a/notes.txt", false, false},      {"/home/a/notes", false, false},
  };
  // The store stays empty in this test, since claiming a name takes no key.
  const KeyStore keys;
  const Zek5Format zek5(keys);
  for (const Case& c : cases) {
    EXPECT_EQ(zek5.claimsName(c.path, NameCase::Exact), c.exact) << c.path;
    EXPECT_EQ(zek5.claimsName(c.path, NameCase::Any), c.anyCase) << c.path;
  }
}

// Headers are sealed under two keys and with both values of the short flag, so the signature has
// to hold whatever the key and whatever the flag.
TEST(Zek5Format, ClaimsEveryRealHeaderWhateverTheCodeAndNothingShortOfIt) {
  const KeyStore keys;
  const Zek5Format zek5(keys);
  // The signature spans the whole header. The two damaged headers below count on it: dropping one
  // byte makes the span too short, and the last byte of the header still belongs to the signature.
  ASSERT_EQ(zek5.signatureSize(), kHeaderSize);
  for (const auto& key : {firstKey(), secondKey()}) {
    for (const bool isShort : {true, false}) {
      const Header header = SealHeader(*key, isShort);
      EXPECT_TRUE(zek5.claimsContent(header));
      // A header cut short, or with one signature byte changed, is no longer one.
      EXPECT_FALSE(zek5.claimsContent(std::span<const unsigned char>(header).first(kHeaderSize - 1)));
      Header changed = header;
      // Flipping one bit changes the byte whatever value it had, which storing a fixed value would
      // not guarantee.
      changed[kHeaderSize - 1] ^= 0x01;
      EXPECT_FALSE(zek5.claimsContent(changed));
    }
  }
  const Header zeros{};
  EXPECT_FALSE(zek5.claimsContent(zeros));
}

// The extension is appended without looking at the name, so a name that already ends in .zek5 gets
// a second one. The .zeks format behaves differently and adds its own only once.
TEST(Zek5Format, ItsSaveAddsTheExtensionToWhateverWasChosen) {
  const KeyStore keys;
  const Zek5Format zek5(keys);
  EXPECT_EQ(zek5.nameWithExtension("/home/a/notes"), "/home/a/notes.zek5");
  EXPECT_EQ(zek5.nameWithExtension("/home/a/notes.zek5"), "/home/a/notes.zek5.zek5");
  EXPECT_EQ(zek5.dialogFilter(), std::u16string_view(u"Зашифрованные файлы|*.zek5|"));
  EXPECT_EQ(zek5.openCommand(), OpenCommand::Encrypted);
  EXPECT_TRUE(zek5.isEncrypted());
}

// The registry as the program builds it: plain text, then every encrypted format.
class ProgramFormats : public ::testing::Test {
protected:
  ProgramFormats() : formats(std::make_unique<PlainTextFormat>()) {
    addEncryptedFormats(formats, keys);
    // mkdtemp replaces the six X characters in place, so the string must be writable and end with
    // them; after the call it holds the name of the created folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "zek5-XXXXXX").string();
    // Throwing here makes the test fail before any file is written, and folder is set only once
    // the directory exists.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    folder = pattern;
  }
  ~ProgramFormats() override {
    // The error_code overload reports a failed removal instead of throwing it; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Replaces a file of the same name. The temporary stream is closed at the end of its statement,
  // so the bytes are on disk before the path is returned, and binary mode leaves them unchanged.
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The encrypted formats consult this store when a transfer begins, so a key taken after
  // construction still reaches them. It is declared before formats so that it is destroyed after
  // them.
  KeyStore keys;
  DocumentFormats formats;
  std::string folder;
};

TEST_F(ProgramFormats, EncryptedFilesAreKnownByTheirSignatureNotTheirName) {
  const DocumentFormat& encrypted = formats.openedBy(OpenCommand::Encrypted);
  for (const std::string& text : {std::string(), std::string("short"), std::string(500, 'x')}) {
    const std::string bytes = encryptDocument(firstKey(), text);
    // Addresses are compared: the answer must be the registered object itself, not an equal one.
    EXPECT_EQ(formats.encryptedFormatOfFile(file("renamed.txt", bytes)), &encrypted) << text.size();
  }
  EXPECT_EQ(formats.encryptedFormatOfFile(file("plain.zek5", "plain words, long enough for a header")), nullptr);
}

TEST_F(ProgramFormats, EachWayInFindsTheOpenCommandItFoundBefore) {
  EXPECT_EQ(formats.claimingName("/a/notes.zek5", NameCase::Exact)->openCommand(), OpenCommand::Encrypted);
  EXPECT_EQ(formats.claimingName("/a/notes.txt", NameCase::Exact)->openCommand(), OpenCommand::PlainText);
  // With exact case no format claims this name and the answer is null. The start-up lookup below
  // accepts the same name in any case and returns a reference.
  EXPECT_EQ(formats.claimingName("/a/notes.ZEK5", NameCase::Exact), nullptr);
  EXPECT_EQ(formats.forFileNamedAtStart("/a/notes.ZEK5").openCommand(), OpenCommand::Encrypted);
  EXPECT_EQ(formats.forFileNamedAtStart("/a/notes.md").openCommand(), OpenCommand::PlainText);
}

/// Paces a transfer without a window: counts the pauses, sleeps through lock waits.
class CountingPace final : public TransferPace {
public:
  void report(std::uint64_t done, std::uint64_t total) override { lastReport = {done, total}; }
  void letPendingMessagesRun() override { ++pauses; }
  // Hands out a reference to a member, so the pace has to outlive its use by the transfer.
  const LockWait& lockWait() const override { return m_wait; }

  std::pair<std::uint64_t, std::uint64_t> lastReport;
  int pauses = 0;

private:
  LockWait m_wait;
};

// Takes the size first and reads the file in one go; file_size throws if the file is missing.
std::string readBack(const std::string& path) {
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST_F(ProgramFormats, EachFormatWritesAndReadsItsFilesWithoutAWindow) {
  // The text is 10 bytes, three cipher blocks and 5 bytes more, so it crosses block borders, and
  // its CR LF pairs would show any line-end conversion.
  const std::string text = "line one\r\n" + std::string(3 * kCipherBlockSize, 'x') + "\r\nend";
  keys.takeKey(firstKey());
  for (const OpenCommand command : {OpenCommand::PlainText, OpenCommand::Encrypted}) {
    SCOPED_TRACE(static_cast<int>(command));
    const DocumentFormat& format = formats.openedBy(command);
    const std::string path = folder + "/doc";
    CountingPace pace;
    // Both formats write to the same path, the second replacing the first file; the transfer uses
    // the path as given and adds no extension. This transfer is gone at the end of the statement,
    // before the file is read back.
    format.beginTransfer().transfer->write(path, text, TextEncoding::Windows1251, pace);
    EXPECT_EQ(readBack(path), command == OpenCommand::Encrypted ? encryptDocument(firstKey(), text) : text);
    EXPECT_GT(pace.pauses, 0);

    const TransferStart start = format.beginTransfer();
    ASSERT_TRUE(start.transfer);
    // This call must come before read, which receives no path: the check is what tells the
    // transfer its file.
    EXPECT_TRUE(start.transfer->checkFile(path).readable);
    EXPECT_EQ(start.transfer->read(pace), text);
    // The total counts bytes of text, so for the encrypted format it differs from the size of the
    // file.
    EXPECT_EQ(pace.lastReport.second, text.size());
  }
}

TEST_F(ProgramFormats, TheEncryptedFormatWorksUnderTheKeyInForceWhenItBegan) {
  const DocumentFormat& encrypted = formats.openedBy(OpenCommand::Encrypted);
  const TransferStart refused = encrypted.beginTransfer();
  EXPECT_FALSE(refused.transfer);
  EXPECT_EQ(refused.refusal, kNoCodeMessage);

  keys.takeKey(firstKey());
  const TransferStart start = encrypted.beginTransfer();
  // The key is replaced between the beginning and the write. The file must still come out under
  // the first key, so the transfer settles its key when it begins.
  keys.takeKey(secondKey());
  CountingPace pace;
  const std::string path = folder + "/sealed.zek5";
  start.transfer->write(path, "the secret", TextEncoding::Windows1251, pace);
  EXPECT_EQ(readBack(path), encryptDocument(firstKey(), "the secret"));

  // Read under the second key: refused with the header check's sentence; an empty
  // file is left unread without a word.
  const TransferStart second = encrypted.beginTransfer();
  const ReadCheck wrongCode = second.transfer->checkFile(path);
  EXPECT_FALSE(wrongCode.readable);
  EXPECT_EQ(wrongCode.refusal, headerCheckMessage(HeaderCheck::WrongCode));
  const ReadCheck empty = second.transfer->checkFile(file("empty.zek5", ""));
  // A refusal can have no sentence, so callers must decide by readable and not by whether refusal
  // is empty.
  EXPECT_FALSE(empty.readable);
  EXPECT_TRUE(empty.refusal.empty());
}

} // namespace
} // namespace scrivlet
