// The document formats' registry and the plain text format, built without a window:
// which format a name or a file's first bytes belong to, by the rules each way into
// the program asks by.

#include "documents/document_formats.h"
#include "documents/plain_text_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace scrivlet {
namespace {

/// A folder of its own for the files of one test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "formats-XXXXXX").string();
    // mkdtemp overwrites the six X's in place and creates the folder, so it needs a writable
    // buffer, and the finished name is read back from that same string.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the test program.
    std::filesystem::remove_all(m_path, ignored);
  }
  // A copy would remove the same folder a second time, or while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string path = m_path + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned. A file already there under that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

/// An encrypted format of the test's own: extension and signature given, the
/// signature at the start of the file.
class SignedFormat final : public DocumentFormat {
public:
  SignedFormat(std::string extension, std::string signature)
      : m_extension(std::move(extension)), m_signature(std::move(signature)) {}

  // For any case only the path is lowered, not the extension, so the extension must be given in
  // lower case: "/a/notes.SEC" becomes "/a/notes.sec" and then ends in ".sec".
  bool claimsName(std::string_view path, NameCase nameCase) const override {
    return nameCase == NameCase::Exact ? path.ends_with(m_extension) : lowered(path).ends_with(m_extension);
  }
  std::size_t signatureSize() const override { return m_signature.size(); }
  // The head must equal the signature in full, so the caller has to pass exactly signatureSize()
  // bytes. A longer head would fail even if it began with the signature, and a short file's "SECR"
  // fails against "SECRET".
  bool claimsContent(std::span<const unsigned char> head) const override {
    return std::string(head.begin(), head.end()) == m_signature;
  }
  bool isEncrypted() const override { return true; }
  std::string nameWithExtension(std::string_view chosenName) const override {
    return std::string(chosenName) + m_extension;
  }
  std::u16string_view dialogFilter() const override { return u"Test|*.sec|"; }
  OpenCommand openCommand() const override { return OpenCommand::Encrypted; }
  TransferStart beginTransfer() const override { return {nullptr, "only its names and signature are tested"}; }

private:
  static std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
      // std::tolower is undefined for negative values other than EOF, and a plain char above 127
      // may be negative, hence the cast to unsigned char first.
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
  }

  std::string m_extension;
  std::string m_signature;
};

TEST(PlainTextFormat, ClaimsTxtExactlyOrInAnyCaseAsAsked) {
  struct Case {
    std::string_view path;
    bool exact;
    bool anyCase;
  };
  // Only the end of the whole path counts: ".txt" in a folder's name claims nothing, while a file
  // named just ".txt" is claimed with nothing before the extension.
  const Case cases[] = {
      {"/home/a/notes.txt", true, true},   {"/home/a/notes.TXT", false, true},  {"notes.Txt", false, true},
      {"/home/a/notes.txt.bak", false, false}, {"/home/a.txt/notes", false, false}, {"/home/a/notes", false, false},
      {"/home/a/notes.zek5", false, false}, {"/home/a/.txt", true, true},        {"", false, false},
  };
  const PlainTextFormat plain;
  for (const Case& c : cases) {
    EXPECT_EQ(plain.claimsName(c.path, NameCase::Exact), c.exact) << c.path;
    EXPECT_EQ(plain.claimsName(c.path, NameCase::Any), c.anyCase) << c.path;
  }
}

TEST(PlainTextFormat, AddsTxtUnlessTheNameEndsInItExactly) {
  const PlainTextFormat plain;
  EXPECT_EQ(plain.nameWithExtension("/home/a/notes"), "/home/a/notes.txt");
  EXPECT_EQ(plain.nameWithExtension("/home/a/notes.txt"), "/home/a/notes.txt");
  // The check is by exact case, so ".TXT" does not count as the extension and a second one is
  // added. This agrees with claimsName, which refuses "notes.TXT" under NameCase::Exact.
  EXPECT_EQ(plain.nameWithExtension("/home/a/notes.TXT"), "/home/a/notes.TXT.txt");
  EXPECT_EQ(plain.openCommand(), OpenCommand::PlainText);
  EXPECT_FALSE(plain.isEncrypted());
}

// Registers plain text and two encrypted formats whose signatures differ in length, 6 and 22
// bytes. The tests compare addresses, so they prove which registered object was chosen and not
// merely one like it.
class FormatRegistry : public ::testing::Test {
protected:
  FormatRegistry() : formats(std::make_unique<PlainTextFormat>()) {
    auto secret = std::make_unique<SignedFormat>(".sec", "SECRET");
    auto longer = std::make_unique<SignedFormat>(".vault", "VAULT-SIGNATURE-LONGER");
    // The raw pointers are taken before the moves below empty the unique_ptrs. Moving passes on
    // ownership but leaves the objects where they are, so the pointers hold as long as the
    // registry does.
    secretFormat = secret.get();
    vaultFormat = longer.get();
    formats.add(std::move(secret));
    formats.add(std::move(longer));
  }

  DocumentFormats formats;
  const DocumentFormat* secretFormat = nullptr;
  const DocumentFormat* vaultFormat = nullptr;
  TempFolder folder;
};

TEST_F(FormatRegistry, ByExactExtensionOnlyTheExactCaseCounts) {
  // The fixture keeps no pointer to the plain format, so the test gets it from the registry by its
  // open command.
  const DocumentFormat& plain = formats.openedBy(OpenCommand::PlainText);
  EXPECT_EQ(formats.claimingName("/a/notes.txt", NameCase::Exact), &plain);
  EXPECT_EQ(formats.claimingName("/a/notes.sec", NameCase::Exact), secretFormat);
  EXPECT_EQ(formats.claimingName("/a/notes.vault", NameCase::Exact), vaultFormat);
  EXPECT_EQ(formats.claimingName("/a/notes.TXT", NameCase::Exact), nullptr);
  EXPECT_EQ(formats.claimingName("/a/notes.SEC", NameCase::Exact), nullptr);
  EXPECT_EQ(formats.claimingName("/a/notes.md", NameCase::Exact), nullptr);
  EXPECT_EQ(formats.claimingName("/a/notes", NameCase::Exact), nullptr);
}

// Unlike claimingName, which returns null for a name nobody claims, this lookup returns a
// reference and falls back to plain text, as for "notes.md" and for a name without an extension.
TEST_F(FormatRegistry, AFileNamedAtStartIsClaimedInAnyCaseElsePlainText) {
  const DocumentFormat& plain = formats.openedBy(OpenCommand::PlainText);
  EXPECT_EQ(&formats.forFileNamedAtStart("/a/notes.SEC"), secretFormat);
  EXPECT_EQ(&formats.forFileNamedAtStart("/a/notes.Vault"), vaultFormat);
  EXPECT_EQ(&formats.forFileNamedAtStart("/a/notes.TXT"), &plain);
  EXPECT_EQ(&formats.forFileNamedAtStart("/a/notes.md"), &plain);
  EXPECT_EQ(&formats.forFileNamedAtStart("/a/notes"), &plain);
}

// The plain save asks this before it writes over a file: every encrypted format is
// asked, each with as many first bytes as its signature needs, whatever the name.
TEST_F(FormatRegistry, AFileIsClaimedByTheSignatureOfAnyEncryptedFormat) {
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.file("a.txt", "SECRET and the rest")), secretFormat);
  // With a 22-byte signature beside a 6-byte one, this fails if the first 6 bytes alone are handed
  // to every format.
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.file("b.txt", "VAULT-SIGNATURE-LONGER and more")), vaultFormat);
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.file("c.sec", "plain words")), nullptr);
  // Four bytes cannot fill a six-byte signature, so a file cut short counts as not encrypted,
  // whatever its extension.
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.file("d.sec", "SECR")), nullptr);
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.file("e.sec", "")), nullptr);
  // A missing file and a folder give null like any unclaimed file; neither makes the call throw.
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.path() + "/missing.sec"), nullptr);
  EXPECT_EQ(formats.encryptedFormatOfFile(folder.path()), nullptr);
}

TEST_F(FormatRegistry, EachOpenCommandHasItsFormat) {
  // Both encrypted formats answer to this command, and the one added first is returned, so the
  // order of the add calls in the fixture matters here.
  EXPECT_EQ(&formats.openedBy(OpenCommand::Encrypted), secretFormat);
  EXPECT_FALSE(formats.openedBy(OpenCommand::PlainText).isEncrypted());
  // Plain text alone: no format for the encrypted open, and no file is encrypted.
  const DocumentFormats plainOnly(std::make_unique<PlainTextFormat>());
  EXPECT_THROW((void)plainOnly.openedBy(OpenCommand::Encrypted), std::logic_error);
  // The file's bytes match a signature known to the fixture's registry but not to this one, so
  // nothing claims them.
  EXPECT_EQ(plainOnly.encryptedFormatOfFile(folder.file("f.txt", "SECRET")), nullptr);
}

} // namespace
} // namespace scrivlet
