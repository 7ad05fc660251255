// Файл > Сохранить and Сохранить как, and the saved-text indicator.
#include "encryption/cipher.h"
#include "platform/busy_cursor.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/text_file_form.h"
#include "shell/main_window.h"
#include "shell/settings_keys.h"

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
  // Save As may write to the document's save path without asking, unless an
  // encrypted document lies there: then it asks for a name as if there were none.
  state.saveToKnownPath = state.hasSavePath && !holdsEncryptedDocument(state.savePath);
  saveTextFileAs();
}

// Файл > Сохранить как
void MainWindow::saveTextFileAs() {
  if (isDocumentBusy()) {
    state.saveToKnownPath = false;
    return;
  }
  m_savedIndicator->hide();
  // A name from the user, unless the save path is to be taken.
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
  if (state.saveToKnownPath) {
    name = state.savePath;
    state.saveToKnownPath = false;
  } else {
    // A new name has no bookmarks yet.
    m_bookmarkList->clear();
    m_bookmarkNameField->clear();
  }
  // The old file stays whole until the new one is complete. The document
  // keeps the encoding and line ends its file had.
  {
    const BusyCursor busy;
    writeWholeFile(name, m_textArea->fileBytes());
  }
  m_savedIndicator->show();
  // A close that asked for this save learns from the cleared answer that it went through.
  state.closeAnswer = CloseReply::None;
  m_textArea->setModified(false);
  IniFile(state.settingsPath, SectionNames::CaseBlind).writeString(kSettingsSection, kLastFileKey, name);
  state.currentFile = name;
  state.isEncrypted = false;
}

// The saved-text indicator: a click hides it.
void MainWindow::hideSavedIndicator() {
  m_savedIndicator->hide();
}

} // namespace scrivlet
