/*
 * Handles documents whose file bytes are the text itself, with no header or conversion. The format
 * object answers questions about names and content and hands out a transfer object that does the
 * file work. A transfer learns its path in checkFile, then reads whole or in parts; writing takes
 * a path of its own.
 */
#include "documents/plain_text_format.h"

#include "documents/format_names.h"
#include "platform/file_io.h"
#include "platform/text_file_form.h"

#include <algorithm>

namespace scrivlet {

namespace {

// Must stay lower case: hasExtension folds only the name's side, so under NameCase::Any ".TXT"
// matches this, but under NameCase::Exact it does not.
constexpr std::string_view kTextExtension = ".txt";

class PlainTextTransfer final : public DocumentTransfer {
public:
  ReadCheck checkFile(const std::string& path) override {
    m_path = path;
    return {};
  }

  /// Reading costs little beside the text area's work with the text.
  double readShare() const override { return 0.05; }

  /// The file's bytes, read a slice at a time.
  std::string read(TransferPace& pace) override {
    TextFileReader reader(m_path);
    for (;;) {
      reader.readNextSlice(TransferPace::kWorkBetweenPauses);
      pace.report(reader.readBytes(), reader.expectedBytes());
      // Tested after the first slice and its report, so an empty file passes through both; no
      // pause follows the last slice.
      if (reader.isComplete()) {
        return reader.takeText();
      }
      pace.letPendingMessagesRun();
    }
  }

  std::unique_ptr<TextFileReader> readInParts() override { return std::make_unique<TextFileReader>(m_path); }

  /// The text, a slice at a time.
  void write(const std::string& path, std::string_view text, TextEncoding /*encoding*/, TransferPace& pace) override {
    constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
    AtomicFileWriter writer(path);
    for (std::size_t done = 0; done < text.size();) {
      // The last slice is cut to what remains: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
      const std::size_t length = std::min(kSliceBytes, text.size() - done);
      writer.write(text.substr(done, length));
      done += length;
      pace.report(done, text.size());
      pace.letPendingMessagesRun();
    }
    // Stays after the loop: a pause may throw, and a partial text must not be committed. Empty
    // text skips the loop but still commits.
    writer.commit(pace.lockWait());
  }

private:
  std::string m_path;
};

} // namespace

bool PlainTextFormat::claimsName(std::string_view path, NameCase nameCase) const {
  return hasExtension(path, kTextExtension, nameCase);
}

std::size_t PlainTextFormat::signatureSize() const {
  return 0;
}

bool PlainTextFormat::claimsContent(std::span<const unsigned char> /*head*/) const {
  return false;
}

bool PlainTextFormat::isEncrypted() const {
  return false;
}

std::string PlainTextFormat::nameWithExtension(std::string_view chosenName) const {
  return withTextExtension(chosenName);
}

std::u16string_view PlainTextFormat::dialogFilter() const {
  return u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT";
}

OpenCommand PlainTextFormat::openCommand() const {
  return OpenCommand::PlainText;
}

TransferStart PlainTextFormat::beginTransfer() const {
  return {std::make_unique<PlainTextTransfer>(), {}};
}

} // namespace scrivlet
