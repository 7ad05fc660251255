#include "encryption/zek5_format.h"

#include "documents/format_names.h"
#include "encryption/cipher.h"
#include "encryption/document_reader.h"
#include "encryption/format_constants.h"
#include "encryption/key_store.h"
#include "encryption/messages.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/text_file_form.h"

#include <algorithm>
#include <array>
#include <utility>

namespace scrivlet {

namespace {

constexpr std::string_view kEncryptedExtension = ".zek5";

std::string_view bytesOf(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Length of the body of a file of the given size; a file shorter than its header
/// has none.
std::uint64_t bodyLengthOf(std::uint64_t fileSize) {
  return fileSize < kHeaderSize ? 0 : fileSize - kHeaderSize;
}

/// An open or save under the key in force when it began.
class Zek5Transfer final : public DocumentTransfer {
public:
  explicit Zek5Transfer(std::shared_ptr<const KeyMaterial> key) : m_key(std::move(key)) {}

  /// The file must carry a header sealed under this key and hold text no larger
  /// than the text area takes; an empty file is left unread without a word.
  ReadCheck checkFile(const std::string& path) override {
    m_reader = std::make_unique<DocumentReader>(path);
    Header header{};
    m_reader->readSome(header.data(), header.size());
    if (m_reader->size() == 0) {
      return {false, {}};
    }
    m_bodyLength = bodyLengthOf(m_reader->size());
    const HeaderCheck check = CheckHeader(*m_key, header, isShortBody(m_bodyLength));
    if (check != HeaderCheck::Good) {
      return {false, std::string(headerCheckMessage(check))};
    }
    // The size is checked before anything is deciphered or changed.
    if (m_bodyLength > documentCapacity()) {
      throw ScrivletError("Text exceeds memo capacity");
    }
    return {};
  }

  /// Deciphering costs a fraction of the text area's work with the text.
  double readShare() const override { return 0.1; }

  /// Deciphers the body that follows the header, block by block.
  std::string read(TransferPace& pace) override {
    const auto length = static_cast<std::size_t>(m_bodyLength);
    std::string text(length, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    BodyTransform transform(m_key, length);
    std::size_t done = 0;
    while (length - done > kCipherBlockSize) {
      m_reader->readExactly(bytes + done, kCipherBlockSize);
      transform.CryptBlock(bytes + done, kCipherBlockSize);
      done += kCipherBlockSize;
      pace.report(done, length);
      pace.letPendingMessagesRun();
    }
    if (done < length) {
      m_reader->readExactly(bytes + done, length - done);
      transform.CryptBlock(bytes + done, length - done);
    }
    m_reader.reset();
    // A text of little but line breaks costs more for its index than for its bytes.
    if (exceedsDocumentCapacity(text.size(), countTextLines(text))) {
      throw ScrivletError("Text exceeds memo capacity");
    }
    return text;
  }

  /// The header, then the enciphered text block by block.
  void write(const std::string& path, std::string_view text, TextEncoding /*encoding*/, TransferPace& pace) override {
    const std::size_t length = text.size();
    AtomicFileWriter writer(path);
    const Header header = SealHeader(*m_key, isShortBody(text.size()));
    writer.write(bytesOf(header));
    BodyTransform transform(m_key, text.size());
    std::array<unsigned char, kCipherBlockSize> block{};
    while (text.size() > kCipherBlockSize) {
      std::copy_n(text.begin(), kCipherBlockSize, block.begin());
      transform.CryptBlock(block.data(), kCipherBlockSize);
      writer.write(bytesOf(block));
      text.remove_prefix(kCipherBlockSize);
      pace.report(length - text.size(), length);
      pace.letPendingMessagesRun();
    }
    std::copy(text.begin(), text.end(), block.begin());
    transform.CryptBlock(block.data(), text.size());
    writer.write(bytesOf(std::span(block).first(text.size())));
    writer.commit(pace.lockWait());
  }

private:
  std::shared_ptr<const KeyMaterial> m_key;
  std::unique_ptr<DocumentReader> m_reader;
  std::uint64_t m_bodyLength = 0;
};

} // namespace

bool Zek5Format::claimsName(std::string_view path, NameCase nameCase) const {
  return hasExtension(path, kEncryptedExtension, nameCase);
}

std::size_t Zek5Format::signatureSize() const {
  return kHeaderSize;
}

bool Zek5Format::claimsContent(std::span<const unsigned char> head) const {
  return format::carriesFileSignature(head);
}

bool Zek5Format::isEncrypted() const {
  return true;
}

std::string Zek5Format::nameWithExtension(std::string_view chosenName) const {
  std::string name(chosenName);
  name += kEncryptedExtension;
  return name;
}

std::u16string_view Zek5Format::dialogFilter() const {
  return u"Зашифрованные файлы|*.zek5|";
}

OpenCommand Zek5Format::openCommand() const {
  return OpenCommand::Encrypted;
}

TransferStart Zek5Format::beginTransfer() const {
  std::shared_ptr<const KeyMaterial> key = m_keys->currentKey();
  if (!key) {
    return {nullptr, std::string(kNoCodeMessage)};
  }
  return {std::make_unique<Zek5Transfer>(std::move(key)), {}};
}

} // namespace scrivlet
