// Шифрование > Сохранить and Сохранить как: write the text on screen as an encrypted
// document. Save writes to the document's save path when it has one; Save As, and
// Save without one, ask for a name.

#include "documents/bottom_strip.h"
#include "encryption/command_messages.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "shell/main_window.h"

namespace scrivlet {

using namespace Qt::StringLiterals;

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
  m_bottomStrip->hideSaved();
  // What the format needs, its key, is taken once: a new derivation meanwhile does
  // not change this file.
  const DocumentFormat& format = m_formats.openedBy(OpenCommand::Encrypted);
  const TransferStart start = format.beginTransfer();
  if (!start.transfer) {
    ShowMessage(sentence(start.refusal));
    return SaveResult::NothingWritten;
  }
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
  const std::string text = writeTextOnScreen(path, *start.transfer);
  m_document.setFormat(format);
  keepEncodingForReopening(path, text);
  return SaveResult::Written;
}

} // namespace scrivlet
