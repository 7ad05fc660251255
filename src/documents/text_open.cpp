// Файл > Открыть: a plain-text document onto the screen.
#include "documents/transform_pause.h"
#include "platform/busy_cursor.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_file_form.h"
#include "shell/main_window.h"
#include "shell/work_progress.h"

#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Of the time an open takes, the share that goes to reading the file; the rest goes
/// to putting the text into the text area, which costs many times as much.
constexpr double kReadingShare = 0.05;

/// Reads a text file for the text area a slice at a time, letting pending messages
/// run between slices.
std::string readTextFile(const std::string& path, TransformPause& pause, WorkProgress& progress) {
  TextFileReader reader(path);
  for (;;) {
    reader.readNextSlice(TransformPause::kWorkBetweenPauses);
    progress.report(reader.readBytes(), reader.expectedBytes());
    if (reader.isComplete()) {
      return reader.takeText();
    }
    pause.letPendingMessagesRun();
  }
}

} // namespace

// Файл > Открыть
void MainWindow::openTextFile() {
  if (isDocumentBusy()) {
    return;
  }
  // A new document: the saved-text indicator goes, even when the dialog is cancelled.
  m_savedIndicator->hide();
  const std::optional<std::string> path = askForFileToOpen(OpenCommand::PlainText);
  if (!path) {
    return;
  }
  readTextDocument(*path);
}

void MainWindow::openTextFile(const std::string& path) {
  if (isDocumentBusy()) {
    return;
  }
  // A new document: the saved-text indicator goes.
  m_savedIndicator->hide();
  readTextDocument(path);
}

std::optional<std::string> MainWindow::askForFileToOpen(OpenCommand command) {
  m_openDialog.filter = QStringView(m_formats.openedBy(command).dialogFilter()).toString();
  if (!m_openDialog.execute() || !fileExists(m_openDialog.fileName)) {
    return std::nullopt;
  }
  return m_openDialog.fileName;
}

void MainWindow::readTextDocument(const std::string& path) {
  // The reading position of the document being left.
  m_bookmarkPanel->saveReadingPosition();
  // Under the busy cursor, which ends on every way out, errors included.
  BusyCursor busy;
  TransformPause pause(*this, m_document, DocumentWork::Opening);
  WorkProgress progress(*m_progressBar);
  // The file is read whole before the text on screen changes: a failure here leaves
  // the document on screen as it was. The file's bytes are read in the encoding
  // chosen for the document, or else in the one they tell.
  progress.beginStage(kReadingShare);
  const std::string bytes = readTextFile(path, pause, progress);
  const std::optional<DocumentBytes> document = readableDocument(path, bytes);
  if (!document) {
    return;
  }
  // The text goes in a slice at a time: the document is recorded as soon as its
  // start is on screen, and the reader can read while the rest comes in.
  progress.beginStage(1 - kReadingShare);
  loadTextInSlices(document->text, document->format, pause, busy, progress, [this, &path] {
    m_document.setSavePath(path);
    m_document.setPath(path);
    m_bookmarkPanel->loadFileBookmarks(FillWhenWrapped::Yes);
    m_document.setFormat(m_formats.openedBy(OpenCommand::PlainText));
  });
  m_textArea->setModified(false);
}

} // namespace scrivlet
