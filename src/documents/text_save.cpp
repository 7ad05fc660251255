// Файл > Сохранить and Сохранить как, and the saved-text indicator.
#include "platform/text_file_form.h"
#include "encryption/cipher.h"
#include "platform/busy_cursor.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "shell/main_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <span>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// True when the file at path carries the signature of an encrypted document.
/// Writing the plain text over it would store the secret in the clear.
bool holdsEncryptedDocument(const std::string& path) {
  const std::string head = readFileHead(path, kHeaderSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  return hasEncryptedSignature(std::span<const unsigned char>(bytes, head.size()));
}

} // namespace

// Файл > Сохранить
void MainWindow::saveTextFile() {
  if (isDocumentBusy()) {
    return;
  }
  // 1. Save As may write to the document's save path without asking, unless an
  // encrypted document lies there: then it asks for a name as if there were none.
  state.saveToKnownPath = state.hasSavePath && !holdsEncryptedDocument(state.savePath);
  // 2.
  saveTextFileAs();
}

// Файл > Сохранить как
void MainWindow::saveTextFileAs() {
  if (isDocumentBusy()) {
    state.saveToKnownPath = false;
    return;
  }
  // 1.
  m_savedIndicator->hide();
  // 2. A name from the user, unless the save path is to be taken.
  std::string name;
  if (!state.saveToKnownPath) {
    if (!m_saveDialog.execute()) {
      return;
    }
    name = withTextExtension(m_saveDialog.fileName);
    if (fileExists(name)) {
      ShowMessage(u"Файл с таким именем  уже существует. Замените имя файла"_s);
      return;
    }
  }
  // 3.
  if (state.saveToKnownPath) {
    name = state.savePath;
    state.saveToKnownPath = false;
  } else {
    // A new name has no bookmarks yet.
    m_bookmarkList->clear();
    m_bookmarkNameField->clear();
  }
  // 4. to 6. The old file stays whole until the new one is complete. The document
  //    keeps the encoding and line ends its file had.
  {
    const BusyCursor busy;
    writeWholeFile(name, m_textArea->fileBytes());
  }
  // 7. to 12.
  m_savedIndicator->show();
  state.closeAnswer = CloseReply::None;
  m_textArea->setModified(false);
  IniFile(state.settingsPath, SectionNames::CaseBlind).writeString("fon1", "ab9", name);
  state.currentFile = name;
  state.isEncrypted = false;
}

// The saved-text indicator: a click hides it.
void MainWindow::hideSavedIndicator() {
  m_savedIndicator->hide();
}

} // namespace scrivlet
