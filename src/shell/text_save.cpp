// Файл > Сохранить and Сохранить как, and the saved-text indicator.
#include "documents/bottom_strip.h"
#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/work_progress.h"
#include "shell/main_window.h"
#include "stores/settings_keys.h"
#include "stores/stored_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Of the time a save takes, the share that goes to taking the text from the text
/// area; the rest goes to writing it.
constexpr double kTakingTextShare = 0.5;

} // namespace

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
  // The old file stays whole until the new one is complete. The document keeps the
  // encoding and line ends its file had. The window paints and answers meanwhile;
  // the text is the one on screen now.
  const DocumentFormat& format = m_formats.openedBy(OpenCommand::PlainText);
  const TransferStart start = format.beginTransfer();
  bool editedMeanwhile = false;
  std::string bytes;
  {
    const BusyCursor busy;
    TransformPause pause(*this, m_document, DocumentWork::Saving);
    WorkProgress progress(m_bottomStrip->progressBar());
    WindowTransferPace pace(pause, progress);
    const TextChangeWatch editWatch(*m_textArea);
    progress.beginStage(kTakingTextShare);
    bytes = takeFileBytesInSlices(pause, progress);
    progress.beginStage(1 - kTakingTextShare);
    start.transfer->write(name, bytes, pace);
    editedMeanwhile = editWatch.textChanged();
  }
  // Text typed while the save ran is not in the file: it stays unsaved.
  m_bottomStrip->showSaved();
  if (!editedMeanwhile) {
    m_textArea->setModified(false);
  }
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
