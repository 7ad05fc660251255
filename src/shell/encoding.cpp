// Формат > Кодировка: the encoding of the document on screen, shown in the bottom
// strip and in the menu, and chosen there to read the document's file again in
// another encoding, which the document keeps for every later open.
#include "documents/bottom_strip.h"
#include "platform/dialogs.h"
#include "platform/document_text.h"
#include "platform/file_names.h"
#include "shell/main_window.h"
#include "stores/stored_files.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>

#include <optional>
#include <utility>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// The bytes of the document at path in the encoding chosen for it earlier; else in
/// the one its file states; else in the encoding they tell. A choice or statement
/// they no longer read in (a file rewritten since by another program as other than
/// UTF-8) is passed over.
DocumentBytes documentInItsEncoding(const ProgramState& state, const std::string& path, std::string_view fileBytes,
                                    std::optional<TextEncoding> stated) {
  return readTextFileInFirstOf(fileBytes, {chosenEncodings(state).chosenFor(path), stated});
}

} // namespace

/// Hands the chosen encoding to the open command that re-reads the document, and
/// takes it back on every way out, so no later open is read in it.
class EncodingForReopenScope {
public:
  EncodingForReopenScope(MainWindow& form, TextEncoding encoding) : m_form(form) {
    m_form.m_encodingForReopen = encoding;
  }
  ~EncodingForReopenScope() { m_form.m_encodingForReopen.reset(); }
  EncodingForReopenScope(const EncodingForReopenScope&) = delete;
  EncodingForReopenScope& operator=(const EncodingForReopenScope&) = delete;

private:
  MainWindow& m_form;
};

// Формат > Кодировка > Windows-1251, UTF-8, KOI8-R or CP866
void MainWindow::reopenInEncoding(TextEncoding encoding) {
  // The menu has checked the chosen item already; whatever happens below, it shows
  // the document's encoding again afterwards.
  struct ShowEncodingOnExit {
    MainWindow& form;
    ~ShowEncodingOnExit() { form.showDocumentEncoding(); }
  } showEncodingOnExit{*this};

  if (isDocumentBusy() || encoding == m_textArea->fileFormat().encoding || m_document.path().empty()) {
    return;
  }
  const std::string path = m_document.path();
  if (!fileExists(path)) {
    ShowMessage(u"Этого файла нет"_s);
    return;
  }
  if (m_textArea->isModified() && !m_textArea->isEmpty() &&
      !confirmAction(u"Текст был изменён. Перечитать файл в кодировке %1? Изменения будут потеряны."_s.arg(
                         encodingCaption(encoding)),
                     u"Перечитать"_s)) {
    return;
  }
  // The open command does the reading, as for any open: the reading position, the
  // bookmarks, the labels and the modified flag come out as when the file is opened.
  const int caretLine = m_textArea->caretLine();
  {
    const EncodingForReopenScope reopen(*this, encoding);
    handOverToOpenCommand(m_document.format().openCommand(), path);
  }
  // The open stopped (a wrong code, bytes that are not UTF-8): the document is as it was.
  if (m_textArea->fileFormat().encoding != encoding) {
    return;
  }
  // The document opens in this encoding from now on, whichever way it is opened.
  chosenEncodings(m_state).remember(path, encoding);
  // The caret keeps its line, with word wrap on as well; in a shorter text it stays
  // where the open put it.
  m_textArea->putCaretOnLine(caretLine);
}

void MainWindow::showDocumentEncoding() {
  const TextEncoding encoding = m_textArea->fileFormat().encoding;
  m_bottomStrip->showEncoding(encoding);
  const bool hasFile = !m_document.path().empty();
  for (QAction* item : m_encodingGroup->actions()) {
    item->setChecked(static_cast<TextEncoding>(item->data().toInt()) == encoding);
    item->setEnabled(hasFile);
  }
}

std::optional<DocumentBytes> MainWindow::readableDocument(const std::string& path, std::string_view fileBytes,
                                                          std::optional<TextEncoding> stated) {
  const std::optional<TextEncoding> chosen = std::exchange(m_encodingForReopen, std::nullopt);
  if (!chosen) {
    return documentInItsEncoding(m_state, path, fileBytes, stated);
  }
  std::optional<DocumentBytes> document = readTextFileAs(fileBytes, *chosen);
  if (!document) {
    // Only UTF-8 can refuse bytes; showing them would turn them into other bytes.
    ShowMessage(u"Этот файл не в кодировке %1"_s.arg(encodingCaption(*chosen)));
  }
  return document;
}

void MainWindow::keepEncodingForReopening(const std::string& path, std::string_view fileBytes) {
  ChosenEncodings encodings = chosenEncodings(m_state);
  const TextEncoding encoding = m_textArea->fileFormat().encoding;
  if (detectTextFileFormat(fileBytes).format.encoding == encoding) {
    encodings.forget(path);
    return;
  }
  encodings.remember(path, encoding);
}

} // namespace scrivlet
