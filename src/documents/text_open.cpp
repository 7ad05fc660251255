// Файл > Открыть: a plain-text document onto the screen.
#include "platform/busy_cursor.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_file_form.h"
#include "shell/main_window.h"

#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

// Файл > Открыть
void MainWindow::openTextFile() {
  if (isDocumentBusy()) {
    return;
  }
  // A new document: the saved-text indicator goes.
  m_savedIndicator->hide();
  // The path: handed over, or chosen in the open dialog.
  std::string path;
  if (state.openPending) {
    path = state.pendingPath;
    state.openPending = false;
  } else {
    m_openDialog.filter = u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT"_s;
    if (!m_openDialog.execute()) {
      return;
    }
    path = m_openDialog.fileName;
    if (!fileExists(path)) {
      return;
    }
  }
  // The reading position of the document being left.
  saveReadingPosition();
  // The busy cursor ends on every way out, errors included.
  const BusyCursor busy;
  // A failure here leaves the document on screen as it was. The file's bytes tell
  // their encoding, unless the document is being read again in a chosen one.
  const std::string bytes = readTextForTextArea(path);
  const std::optional<DocumentBytes> document = readableDocument(bytes);
  if (!document) {
    return;
  }
  m_textArea->setText(document->text, document->format);
  state.savePath = path;
  state.hasSavePath = true;
  state.currentFile = path;
  loadFileBookmarks(FillWhenWrapped::Yes);
  m_fileNameLabel->setText(qStringFromPath(fileNameOf(path)));
  showDocumentEncoding();
  state.isEncrypted = false;
  m_textArea->setModified(false);
}

} // namespace scrivlet
