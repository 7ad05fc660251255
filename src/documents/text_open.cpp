// Файл > Открыть: a plain-text document onto the screen.
#include "documents/text_file_form.h"
#include "platform/busy_cursor.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "shell/tform1.h"

#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

// Файл > Открыть
void TForm1::mm14Click() {
  if (isDocumentBusy()) {
    return;
  }
  // 1. A new document: the saved-text indicator goes.
  Label4->hide();
  // 2. The path: handed over, or chosen in the open dialog.
  std::string path;
  if (state.OpenPending) {
    path = state.PendingPath;
    state.OpenPending = false;
  } else {
    OpenDialog1.filter = u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT"_s;
    if (!OpenDialog1.execute()) {
      return;
    }
    path = OpenDialog1.fileName;
    if (!fileExists(path)) {
      return;
    }
  }
  // 3. The reading position of the document being left.
  SaveReadingPosition();
  // 4. to 11. under the busy cursor, which ends on every way out.
  const BusyCursor busy;
  // 5. A failure here leaves the document on screen as it was. The file's bytes tell
  //    their encoding, unless the document is being read again in a chosen one.
  const std::string bytes = readTextForTextArea(path);
  const std::optional<DocumentBytes> document = readableDocument(bytes);
  if (!document) {
    return;
  }
  Memo1->setText(document->text, document->format);
  // 6.
  state.SavePath = path;
  state.HasSavePath = true;
  state.CurrentFile = path;
  // 7.
  LoadFileBookmarks(FillWhenWrapped::Yes);
  // 8.
  Label3->setText(qStringFromPath(fileNameOf(path)));
  showDocumentEncoding();
  // 9.
  state.IsEncrypted = false;
  // 10.
  Memo1->setModified(false);
}

} // namespace scrivlet
