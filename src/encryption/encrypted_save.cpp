// Шифрование > Сохранить and Сохранить как: write the text on screen as an encrypted
// document. Save writes to the document's save path when it has one; Save As, and
// Save without one, ask for a name.

#include "encryption/cipher.h"
#include "encryption/command_messages.h"
#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/window_lock_wait.h"
#include "shell/main_window.h"
#include "shell/work_progress.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

std::string_view bytesOf(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Writes the header and the enciphered text through the program's file writer (a
/// file with no name yet in the target's folder), letting pending messages run
/// between full blocks, and puts it in place only when it is complete: a failed
/// write leaves the old file as it was.
void writeEncryptedDocument(const std::string& path, std::string_view text, std::shared_ptr<const KeyMaterial> key,
                            TransformPause& pause, WorkProgress& progress) {
  const std::size_t length = text.size();
  AtomicFileWriter writer(path);
  const Header header = SealHeader(*key, isShortBody(text.size()));
  writer.write(bytesOf(header));
  BodyTransform transform(std::move(key), text.size());
  std::array<unsigned char, kCipherBlockSize> block{};
  while (text.size() > kCipherBlockSize) {
    std::copy_n(text.begin(), kCipherBlockSize, block.begin());
    transform.CryptBlock(block.data(), kCipherBlockSize);
    writer.write(bytesOf(block));
    text.remove_prefix(kCipherBlockSize);
    progress.report(length - text.size(), length);
    pause.letPendingMessagesRun();
  }
  std::copy(text.begin(), text.end(), block.begin());
  transform.CryptBlock(block.data(), text.size());
  writer.write(bytesOf(std::span(block).first(text.size())));
  writer.commit(windowLockWait());
}

/// Of the time a save takes, the share that goes to taking the text from the text
/// area; the rest goes to enciphering and writing it.
constexpr double kTakingTextShare = 0.5;

} // namespace

// Шифрование > Сохранить
SaveResult MainWindow::saveEncryptedFile() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  return saveEncrypted(m_document.savePath());
}

// Шифрование > Сохранить как
SaveResult MainWindow::saveEncryptedFileAs() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  return saveEncrypted(std::nullopt);
}

SaveResult MainWindow::saveEncrypted(const std::optional<std::string>& target) {
  m_savedIndicator->hide();
  // The key is taken once: a new derivation meanwhile does not change this file.
  if (!m_keys.hasKey()) {
    ShowMessage(noCodeMessage());
    return SaveResult::NothingWritten;
  }
  const std::shared_ptr<const KeyMaterial> key = m_keys.currentKey();
  // An empty text is not saved, whatever a byte-order mark would add. The text
  // itself is taken once the path is settled: the dialogs shown until then let no
  // edit happen.
  if (m_textArea->isEmpty()) {
    return SaveResult::NothingWritten;
  }
  std::string path;
  if (target) {
    path = *target;
  } else {
    const DocumentFormat& format = m_formats.openedBy(OpenCommand::Encrypted);
    m_saveDialog.filter = QStringView(format.dialogFilter()).toString();
    m_saveDialog.fileName.clear();
    if (!m_saveDialog.execute()) {
      return SaveResult::NothingWritten;
    }
    m_saveDialog.fileName = format.nameWithExtension(m_saveDialog.fileName);
    if (fileExists(m_saveDialog.fileName)) {
      ShowMessage(fileExistsMessage());
      return SaveResult::NothingWritten;
    }
    path = m_saveDialog.fileName;
    m_bookmarkPanel->clearBookmarks();
  }
  m_document.setPath(path);
  BusyCursor busyCursor;
  TransformPause pause(*this, m_document, DocumentWork::Saving);
  WorkProgress progress(*m_progressBar);
  const TextChangeWatch editWatch(*m_textArea);
  // Edits made from here on do not reach the file. The text is enciphered in the
  // encoding and with the line ends of its document.
  progress.beginStage(kTakingTextShare);
  const std::string text = takeFileBytesInSlices(pause, progress);
  progress.beginStage(1 - kTakingTextShare);
  writeEncryptedDocument(path, text, key, pause, progress);
  m_savedIndicator->show();
  if (!editWatch.textChanged()) {
    m_textArea->setModified(false);
  }
  m_document.setFormat(m_formats.openedBy(OpenCommand::Encrypted));
  keepEncodingForReopening(path, text);
  return SaveResult::Written;
}

} // namespace scrivlet
