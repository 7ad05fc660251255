#include "encryption/zeks_format.h"

#include "documents/format_names.h"
#include "encryption/document_reader.h"
#include "encryption/key_store.h"
#include "encryption/messages.h"
#include "encryption/secret_bytes.h"
#include "encryption/zeks_code.h"
#include "encryption/zeks_stream.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/text_file_form.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace scrivlet {

namespace {

/// How much text a save hands to the stream between two reports of its progress.
constexpr std::size_t kWriteSlice = std::size_t{1} << 20;

/// How often the window answers while a key is derived.
constexpr std::chrono::milliseconds kDerivationPoll{20};

/// Derives a key on another thread while the window goes on answering: Argon2id
/// takes about half a second and a quarter of a gigabyte.
std::shared_ptr<const ZeksKey> deriveWhileWindowAnswers(const std::shared_ptr<const ZeksCode>& code,
                                                        const ZeksSalt& salt, const ZeksKdfParameters& parameters,
                                                        TransferPace& pace) {
  std::future<std::shared_ptr<const ZeksKey>> derived =
      std::async(std::launch::async, [code, salt, parameters] { return code->derive(salt, parameters); });
  while (derived.wait_for(kDerivationPoll) != std::future_status::ready) {
    pace.letPendingMessagesRun();
  }
  return derived.get();
}

[[noreturn]] void refuse(const ZeksFailure& failure) {
  throw ScrivletError(zeksReadMessage(failure));
}

/// An open or save under the code in force when it began.
class ZeksTransfer final : public DocumentTransfer {
public:
  ZeksTransfer(std::shared_ptr<ZeksCode> code, const ZeksKdfParameters& newKeyParameters)
      : m_code(std::move(code)), m_newKeyParameters(newKeyParameters) {}

  /// The header must be whole and of a version this program reads, and the file no
  /// larger than the text area takes. The code is checked as the file is read: the
  /// key takes a while to derive.
  ReadCheck checkFile(const std::string& path) override {
    m_file = std::make_unique<DocumentReader>(path);
    m_reader = std::make_unique<ZeksReader>(
        [file = m_file.get()](std::span<unsigned char> buffer) { return file->readSome(buffer.data(), buffer.size()); });
    if (const ZeksRead outcome = m_reader->readHeader(); outcome != ZeksRead::Good) {
      return {false, zeksReadMessage({outcome})};
    }
    if (m_file->size() > documentCapacity() + zeks::kHeaderSize) {
      throw ScrivletError("Text exceeds memo capacity");
    }
    return {};
  }

  /// The key's derivation and the deciphering cost a fraction of the text area's
  /// work with the text.
  double readShare() const override { return 0.1; }

  /// Derives the key unless the code holds it already, then deciphers chunk by
  /// chunk. Nothing is returned unless every chunk authenticated, the last one
  /// FINAL, and no byte followed; the text of a refused file is wiped.
  std::string read(TransferPace& pace) override {
    const ZeksHeader& header = m_reader->header();
    std::shared_ptr<const ZeksKey> key = m_code->keptKeyFor(header.salt, header.kdf);
    if (!key) {
      key = deriveWhileWindowAnswers(m_code, header.salt, header.kdf, pace);
    }
    if (m_reader->authenticate(key) != ZeksRead::Good) {
      refuse(m_reader->failure());
    }
    m_code->keep(key);

    // Room for the whole text at once, so that no buffer is left behind unwiped.
    std::string text;
    text.reserve(static_cast<std::size_t>(m_file->size()));
    std::vector<unsigned char> chunk;
    chunk.reserve(header.chunkSize);
    const WipeOnExit wipeChunk(chunk);
    try {
      while (!m_reader->atEnd()) {
        if (m_reader->nextChunk(chunk) != ZeksRead::Good) {
          refuse(m_reader->failure());
        }
        text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        pace.report(text.size(), m_file->size());
        pace.letPendingMessagesRun();
      }
    } catch (...) {
      wipeBytes(text.data(), text.size());
      throw;
    }
    m_encoding = header.encoding;
    m_reader.reset();
    m_file.reset();
    // A text of little but line breaks costs more for its index than for its bytes.
    if (exceedsDocumentCapacity(text.size(), countTextLines(text))) {
      wipeBytes(text.data(), text.size());
      throw ScrivletError("Text exceeds memo capacity");
    }
    return text;
  }

  std::optional<TextEncoding> statedEncoding() const override { return m_encoding; }

  /// Under the key kept from the last open or save under this code, when it was
  /// derived at today's cost, else under a new one with a fresh salt. Each file
  /// gets a stream header of its own.
  void write(const std::string& path, std::string_view text, TextEncoding encoding, TransferPace& pace) override {
    std::shared_ptr<const ZeksKey> key = m_code->keptKey();
    if (!key || key->parameters() != m_newKeyParameters) {
      key = deriveWhileWindowAnswers(m_code, freshZeksSalt(), m_newKeyParameters, pace);
      m_code->keep(key);
    }
    AtomicFileWriter file(path);
    ZeksWriter writer(key, encoding, [&file](std::span<const unsigned char> bytes) {
      file.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    });
    const std::size_t length = text.size();
    while (!text.empty()) {
      const std::string_view slice = text.substr(0, kWriteSlice);
      writer.write({reinterpret_cast<const unsigned char*>(slice.data()), slice.size()});
      text.remove_prefix(slice.size());
      pace.report(length - text.size(), length);
      pace.letPendingMessagesRun();
    }
    writer.finish();
    file.commit(pace.lockWait());
  }

private:
  std::shared_ptr<ZeksCode> m_code;
  ZeksKdfParameters m_newKeyParameters;
  std::unique_ptr<DocumentReader> m_file;
  std::unique_ptr<ZeksReader> m_reader;
  std::optional<TextEncoding> m_encoding;
};

} // namespace

bool ZeksFormat::claimsName(std::string_view path, NameCase nameCase) const {
  return hasExtension(path, zeks::kExtension, nameCase);
}

std::size_t ZeksFormat::signatureSize() const {
  return zeks::kMagic.size();
}

bool ZeksFormat::claimsContent(std::span<const unsigned char> head) const {
  return startsWithZeksMagic(head);
}

bool ZeksFormat::isEncrypted() const {
  return true;
}

std::string ZeksFormat::nameWithExtension(std::string_view chosenName) const {
  std::string name(chosenName);
  if (!hasExtension(name, zeks::kExtension, NameCase::Exact)) {
    name += zeks::kExtension;
  }
  return name;
}

std::u16string_view ZeksFormat::dialogFilter() const {
  return u"Надёжно зашифрованные файлы|*.zeks|";
}

OpenCommand ZeksFormat::openCommand() const {
  return OpenCommand::Encrypted;
}

TransferStart ZeksFormat::beginTransfer() const {
  std::shared_ptr<ZeksCode> code = m_keys->currentZeksCode();
  if (!code) {
    return {nullptr, std::string(kNoCodeMessage)};
  }
  if (!code->isUsable()) {
    return {nullptr, std::string(kCodeBeyond1251Message)};
  }
  return {std::make_unique<ZeksTransfer>(std::move(code), m_newKeyParameters), {}};
}

} // namespace scrivlet
