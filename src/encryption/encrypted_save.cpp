// Шифрование > Сохранить and Сохранить как: write the text on screen as an encrypted
// document. Save As does the work; Save only lets it skip its dialog and write to the
// document's save path.

#include "encryption/cipher.h"
#include "encryption/command_messages.h"
#include "encryption/transform_pause.h"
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
void MainWindow::saveEncryptedFile() {
  if (isDocumentBusy()) {
    return;
  }
  state.saveToKnownPath = state.hasSavePath;
  saveEncryptedFileAs();
}

// Шифрование > Сохранить как
void MainWindow::saveEncryptedFileAs() {
  if (isDocumentBusy()) {
    state.saveToKnownPath = false;
    return;
  }
  m_savedIndicator->hide();
  const bool toKnownPath = std::exchange(state.saveToKnownPath, false);
  // The key is taken once: a new derivation meanwhile does not change this file.
  if (state.keyMissing) {
    ShowMessage(noCodeMessage());
    return;
  }
  const std::shared_ptr<const KeyMaterial> key = state.keyMaterial;
  // An empty text is not saved, whatever a byte-order mark would add. The text
  // itself is taken once the path is settled: the dialogs shown until then let no
  // edit happen.
  if (m_textArea->isEmpty()) {
    return;
  }
  std::string path;
  if (toKnownPath) {
    path = state.savePath;
  } else {
    const DocumentFormat& format = m_formats.openedBy(OpenCommand::Encrypted);
    m_saveDialog.filter = QStringView(format.dialogFilter()).toString();
    m_saveDialog.fileName.clear();
    if (!m_saveDialog.execute()) {
      return;
    }
    m_saveDialog.fileName = format.nameWithExtension(m_saveDialog.fileName);
    if (fileExists(m_saveDialog.fileName)) {
      ShowMessage(fileExistsMessage());
      return;
    }
    path = m_saveDialog.fileName;
    m_bookmarkList->clear();
    m_bookmarkNameField->clear();
  }
  state.currentFile = path;
  BusyCursor busyCursor;
  TransformPause pause(*this, DocumentWork::Saving);
  WorkProgress progress(*m_progressBar);
  const TextChangeWatch editWatch(*m_textArea);
  // Edits made from here on do not reach the file. The text is enciphered in the
  // encoding and with the line ends of its document.
  progress.beginStage(kTakingTextShare);
  const std::string text = takeFileBytesInSlices(pause, progress);
  progress.beginStage(1 - kTakingTextShare);
  writeEncryptedDocument(path, text, key, pause, progress);
  m_savedIndicator->show();
  // A close that asked for this save learns from the cleared answer that it went through.
  state.closeAnswer = CloseReply::None;
  if (!editWatch.textChanged()) {
    m_textArea->setModified(false);
  }
  state.isEncrypted = true;
  keepEncodingForReopening(path, text);
}

} // namespace scrivlet
