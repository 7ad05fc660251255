// Файл > Сохранить and Сохранить как, and the saved-text indicator.
#include "documents/text_file_form.h"
#include "encryption/cipher.h"
#include "platform/busy_cursor.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "shell/tform1.h"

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
void TForm1::mm15Click() {
  if (isDocumentBusy()) {
    return;
  }
  // 1. Save As may write to the document's save path without asking, unless an
  // encrypted document lies there: then it asks for a name as if there were none.
  state.SaveToKnownPath = state.HasSavePath && !holdsEncryptedDocument(state.SavePath);
  // 2.
  mm16Click();
}

// Файл > Сохранить как
void TForm1::mm16Click() {
  if (isDocumentBusy()) {
    state.SaveToKnownPath = false;
    return;
  }
  // 1.
  Label4->hide();
  // 2. A name from the user, unless the save path is to be taken.
  std::string name;
  if (!state.SaveToKnownPath) {
    if (!SaveDialog1.execute()) {
      return;
    }
    name = withTextExtension(SaveDialog1.fileName);
    if (fileExists(name)) {
      ShowMessage(u"Файл с таким именем  уже существует. Замените имя файла"_s);
      return;
    }
  }
  // 3.
  if (state.SaveToKnownPath) {
    name = state.SavePath;
    state.SaveToKnownPath = false;
  } else {
    // A new name has no bookmarks yet.
    ListBox1->clear();
    Edit1->clear();
  }
  // 4. to 6. The old file stays whole until the new one is complete. The document
  //    keeps the encoding and line ends its file had.
  {
    const BusyCursor busy;
    writeWholeFile(name, Memo1->fileBytes());
  }
  // 7. to 12.
  Label4->show();
  state.CloseAnswer = CloseReply::None;
  Memo1->setModified(false);
  IniFile(state.SettingsPath, SectionNames::CaseBlind).writeString("fon1", "ab9", name);
  state.CurrentFile = name;
  state.IsEncrypted = false;
}

// The saved-text indicator: a click hides it.
void TForm1::Label4Click() {
  Label4->hide();
}

} // namespace scrivlet
