// Шифрование > Открыть: replaces the text on screen by the deciphered text of an
// encrypted document, after checking that the file is one, that it was saved under
// the code now in force and that it holds text.

#include "encryption/cipher.h"
#include "encryption/document_reader.h"
#include "encryption/messages.h"
#include "encryption/command_messages.h"
#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_file_form.h"
#include "shell/main_window.h"
#include "shell/work_progress.h"

#include <QLabel>

#include <memory>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// The first bytes of the file, up to the header's size; bytes beyond the end of a
/// shorter file count as 0.
Header readHeader(DocumentReader& reader) {
  Header header{};
  reader.readSome(header.data(), header.size());
  return header;
}

/// Length of the body of a file of the given size; a file shorter than its header
/// has none.
std::uint64_t bodyLengthOf(std::uint64_t fileSize) {
  return fileSize < kHeaderSize ? 0 : fileSize - kHeaderSize;
}

/// Deciphers the body that follows the header, block by block, letting pending
/// messages run between full blocks. The reader stands at the start of the body.
std::unique_ptr<unsigned char[]> decipherBody(DocumentReader& reader, std::shared_ptr<const KeyMaterial> key,
                                              std::size_t bodyLength, TransformPause& pause, WorkProgress& progress) {
  auto text = std::make_unique_for_overwrite<unsigned char[]>(bodyLength);
  BodyTransform transform(std::move(key), bodyLength);
  std::size_t done = 0;
  while (bodyLength - done > kCipherBlockSize) {
    reader.readExactly(text.get() + done, kCipherBlockSize);
    transform.CryptBlock(text.get() + done, kCipherBlockSize);
    done += kCipherBlockSize;
    progress.report(done, bodyLength);
    pause.letPendingMessagesRun();
  }
  if (done < bodyLength) {
    reader.readExactly(text.get() + done, bodyLength - done);
    transform.CryptBlock(text.get() + done, bodyLength - done);
  }
  return text;
}

/// Of the time an open takes, the share that goes to deciphering; the rest goes to
/// putting the text into the text area, which costs several times as much.
constexpr double kDecipherShare = 0.1;

} // namespace

// Шифрование > Открыть
void MainWindow::openEncryptedFile() {
  std::shared_ptr<const KeyMaterial> key = keyForEncryptedOpen();
  if (!key) {
    return;
  }
  const std::optional<std::string> path = askForFileToOpen(OpenCommand::Encrypted);
  if (!path) {
    return;
  }
  readEncryptedDocument(*path, std::move(key));
}

void MainWindow::openEncryptedFile(const std::string& path) {
  std::shared_ptr<const KeyMaterial> key = keyForEncryptedOpen();
  if (!key) {
    return;
  }
  readEncryptedDocument(path, std::move(key));
}

std::shared_ptr<const KeyMaterial> MainWindow::keyForEncryptedOpen() {
  if (isDocumentBusy()) {
    return nullptr;
  }
  // A new document: the saved-text indicator goes, even when the open stops.
  m_savedIndicator->hide();
  if (!m_keys.hasKey()) {
    ShowMessage(noCodeMessage());
    return nullptr;
  }
  // The key is taken once: a new derivation meanwhile does not change this open.
  return m_keys.currentKey();
}

void MainWindow::readEncryptedDocument(const std::string& path, std::shared_ptr<const KeyMaterial> key) {
  DocumentReader reader(path);
  const Header header = readHeader(reader);
  if (reader.size() == 0) {
    return;
  }
  const std::uint64_t bodyLength = bodyLengthOf(reader.size());
  const HeaderCheck check = CheckHeader(*key, header, isShortBody(bodyLength));
  if (check != HeaderCheck::Good) {
    ShowMessage(sentence(headerCheckMessage(check)));
    return;
  }
  // The size is checked before anything is deciphered or changed.
  if (bodyLength > kMemoCapacity) {
    throw ScrivletError("Text exceeds memo capacity");
  }
  m_bookmarkPanel->saveReadingPosition();
  BusyCursor busyCursor;
  TransformPause pause(*this, m_document, DocumentWork::Opening);
  WorkProgress progress(*m_progressBar);
  progress.beginStage(kDecipherShare);
  const auto length = static_cast<std::size_t>(bodyLength);
  const auto deciphered = decipherBody(reader, key, length, pause, progress);
  const std::string_view text(reinterpret_cast<const char*>(deciphered.get()), length);
  // A text of little but line breaks would cost the text area far more than its bytes.
  if (exceedsTextLines(text)) {
    throw ScrivletError("Text exceeds memo capacity");
  }
  // The deciphered bytes are a document in its own encoding, read as for a plain open.
  const std::optional<DocumentBytes> document = readableDocument(path, text);
  if (!document) {
    return;
  }
  // The text goes in a slice at a time: the document is recorded as soon as its
  // start is on screen, and the reader can read while the rest comes in.
  progress.beginStage(1 - kDecipherShare);
  loadTextInSlices(document->text, document->format, pause, busyCursor, progress, [this, &path] {
    m_document.setSavePath(path);
    m_document.setPath(path);
    m_bookmarkPanel->loadFileBookmarks(FillWhenWrapped::No);
    m_document.setFormat(m_formats.openedBy(OpenCommand::Encrypted));
  });
}

} // namespace scrivlet
