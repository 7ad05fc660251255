// Файл > Сохранить and Сохранить как, and the saved-text indicator.
#include "documents/bottom_strip.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "shell/main_window.h"
#include "stores/settings_store.h"

namespace scrivlet {

using namespace Qt::StringLiterals;

// Файл > Сохранить
SaveResult MainWindow::saveTextFile() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  // The document's save path is written without asking, unless a file that any
  // encrypted format claims lies there: writing the plain text over it would store
  // the secret in the clear, so the user names the file as if there were none.
  if (m_document.savePath() && m_formats.encryptedFormatOfFile(*m_document.savePath()) == nullptr) {
    return saveText(m_document.savePath());
  }
  return saveText(std::nullopt);
}

// Файл > Сохранить как
SaveResult MainWindow::saveTextFileAs() {
  if (isDocumentBusy()) {
    return SaveResult::NothingWritten;
  }
  return saveText(std::nullopt);
}

SaveResult MainWindow::saveText(const std::optional<std::string>& target) {
  m_bottomStrip->hideSaved();
  // A name from the user, unless the save has its target.
  std::string name;
  if (target) {
    name = *target;
  } else {
    if (!m_saveDialog.execute()) {
      return SaveResult::NothingWritten;
    }
    name = m_formats.openedBy(OpenCommand::PlainText).nameWithExtension(m_saveDialog.fileName);
    if (fileExists(name)) {
      ShowMessage(u"Файл с таким именем  уже существует. Замените имя файла"_s);
      return SaveResult::NothingWritten;
    }
    // A new name has no bookmarks yet.
    m_bookmarkPanel->clearBookmarks();
  }
  const DocumentFormat& format = m_formats.openedBy(OpenCommand::PlainText);
  const TransferStart start = format.beginTransfer();
  const std::string bytes = writeTextOnScreen(name, *start.transfer);
  settings().writeLastFile(name);
  m_document.setPath(name);
  m_document.setFormat(format);
  keepEncodingForReopening(name, bytes);
  return SaveResult::Written;
}

// The saved-text indicator: a click hides it.
void MainWindow::hideSavedIndicator() {
  m_bottomStrip->hideSaved();
}

} // namespace scrivlet
