// Файл > Открыть and Шифрование > Открыть: a document onto the screen, read by the
// format its command opens.
#include "documents/arriving_text_file.h"
#include "documents/bottom_strip.h"
#include "documents/transform_pause.h"
#include "encryption/command_messages.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/text_file_form.h"
#include "platform/work_progress.h"
#include "shell/main_window.h"
#include "stores/stored_files.h"

#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

// Файл > Открыть
void MainWindow::openTextFile() {
  openDocument(OpenCommand::PlainText, std::nullopt);
}

void MainWindow::openTextFile(const std::string& path) {
  openDocument(OpenCommand::PlainText, path);
}

// Шифрование > Открыть
void MainWindow::openEncryptedFile() {
  openDocument(OpenCommand::Encrypted, std::nullopt);
}

void MainWindow::openEncryptedFile(const std::string& path) {
  openDocument(OpenCommand::Encrypted, path);
}

std::optional<std::string> MainWindow::askForFileToOpen(OpenCommand command) {
  m_openDialog.filter = openFilter(command);
  if (!m_openDialog.execute() || !fileExists(m_openDialog.fileName)) {
    return std::nullopt;
  }
  return m_openDialog.fileName;
}

void MainWindow::openDocument(OpenCommand command, std::optional<std::string> path) {
  if (isDocumentBusy()) {
    return;
  }
  // A new document: the saved-text indicator goes, even when the open stops.
  m_bottomStrip->hideSaved();
  // What the formats need (an encrypted format, its key) is taken once, now: a new
  // key meanwhile does not change this open. Without it no file is asked for.
  TransferStart start = m_formats.openedBy(command).beginTransfer();
  if (!start.transfer) {
    ShowMessage(sentence(start.refusal));
    return;
  }
  if (!path) {
    path = askForFileToOpen(command);
    if (!path) {
      return;
    }
  }
  // The file's first bytes say which of the command's formats reads it.
  const DocumentFormat& format = m_formats.readingFile(command, *path);
  if (&format != &m_formats.openedBy(command)) {
    start = format.beginTransfer();
    if (!start.transfer) {
      ShowMessage(sentence(start.refusal));
      return;
    }
  }
  DocumentTransfer& transfer = *start.transfer;
  // A file the format will not read leaves everything as it was.
  if (const ReadCheck check = transfer.checkFile(*path); !check.readable) {
    if (!check.refusal.empty()) {
      ShowMessage(sentence(check.refusal));
    }
    return;
  }
  // The reading position of the document being left.
  m_bookmarkPanel->saveReadingPosition();
  // Under the busy cursor, which ends on every way out, errors included.
  BusyCursor busy;
  TransformPause pause(*this, m_document, DocumentWork::Opening);
  WorkProgress progress(m_bottomStrip->progressBar());
  WindowTransferPace pace(pause, progress);
  // The text goes in a slice at a time: the document is recorded as soon as its
  // start is on screen, and the reader can read while the rest comes in. The
  // encrypted open lists no bookmarks while words wrap.
  const FillWhenWrapped fill = command == OpenCommand::PlainText ? FillWhenWrapped::Yes : FillWhenWrapped::No;
  const auto recordDocument = [this, &path, &format, fill] {
    m_document.setSavePath(*path);
    m_document.setPath(*path);
    m_bookmarkPanel->loadFileBookmarks(fill);
    m_document.setFormat(format);
  };
  // A text file shows its start while the rest is read. Reading it again in an
  // encoding just chosen reads it whole first, so that bytes that are not in that
  // encoding leave the document on screen as it was.
  if (std::unique_ptr<TextFileReader> reader = transfer.readInParts(); reader && !m_encodingForReopen) {
    auto file = std::make_shared<ArrivingTextFile>(std::move(reader), chosenEncodings(m_state).chosenFor(*path));
    // One that looks too large to hold is read whole first, below: should it be, its
    // refusal leaves the document on screen as it was.
    if (!file->looksBeyondCapacity()) {
      openWhileReading(std::move(file), pause, busy, progress, recordDocument);
      m_textArea->setModified(false);
      return;
    }
  }
  // Any other file is read whole before the text on screen changes: a failure here
  // leaves the document on screen as it was. Its bytes are read in the encoding
  // chosen for the document, or else in the one they tell.
  progress.beginStage(transfer.readShare());
  std::string bytes = transfer.read(pace);
  const std::optional<DocumentBytes> document = readableDocument(*path, bytes, transfer.statedEncoding());
  if (!document) {
    return;
  }
  progress.beginStage(1 - transfer.readShare());
  // The bytes go to the text area, which may keep them as they are.
  loadTextInSlices(m_textArea->beginLoad(std::move(bytes), document->format), pause, busy, progress, recordDocument);
  m_textArea->setModified(false);
}

void MainWindow::openWhileReading(std::shared_ptr<ArrivingTextFile> file, TransformPause& pause, BusyCursor& busy,
                                  WorkProgress& progress, const std::function<void()>& recordDocument) {
  if (file->isReadWhole()) {
    const TextFileFormat format = file->headFormat();
    loadTextInSlices(m_textArea->beginLoad(file->takeBytes(), format), pause, busy, progress, recordDocument);
    return;
  }
  try {
    loadTextInSlices(m_textArea->beginLoad(file, file->headFormat()), pause, busy, progress, recordDocument);
  } catch (...) {
    // Only the start of the file is on screen: it must never be saved over the
    // whole. The window is left with no document.
    if (file->hasFailed()) {
      forgetPartlyReadDocument();
    }
    throw;
  }
  if (file->wholeFormat() != file->headFormat()) {
    // The rest of the file told another format than its start: the whole text goes
    // in again in the format of the whole, as if it had been read whole first.
    const TextFileFormat format = file->wholeFormat();
    loadTextInSlices(m_textArea->beginLoad(file->takeBytes(), format), pause, busy, progress, recordDocument);
  }
}

void MainWindow::forgetPartlyReadDocument() {
  m_textArea->setText({}, TextFileFormat{});
  m_document.setSavePath({});
  m_document.setPath({});
}

QString MainWindow::openFilter(OpenCommand command) const {
  const std::vector<const DocumentFormat*> listed = m_formats.listedFor(command);
  if (listed.size() == 1) {
    return QStringView(listed.front()->dialogFilter()).toString();
  }
  // Every file the command opens first, then each format's alone.
  QStringList patterns;
  QString filters;
  for (const DocumentFormat* format : listed) {
    const QString filter = QStringView(format->dialogFilter()).toString();
    patterns << filter.section(u'|', 1, 1);
    filters += filter;
  }
  return u"Все зашифрованные файлы|"_s + patterns.join(u' ') + u'|' + filters;
}

} // namespace scrivlet
