#include "shell/main_window.h"

#include "documents/bottom_strip.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "stores/settings_keys.h"
#include "stores/stored_files.h"

#include <QLabel>

#include <utility>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// A dropped path is cut to the 255 characters the drop's path buffer holds.
constexpr std::size_t kDroppedPathLimit = 255;

} // namespace

// A file dropped anywhere on the main window, the text area included.
void MainWindow::openDroppedFiles(const QStringList& droppedFiles) {
  if (droppedFiles.isEmpty()) {
    return;
  }
  // A drop while a document opens or saves is kept, and opened once that work is
  // done; of several such drops, the last.
  if (isDocumentBusy()) {
    m_droppedDuringWork = droppedFiles;
    return;
  }
  // The first file only, at most 255 characters of it. A name the program's
  // code page cannot hold is refused with a message, never opened mangled.
  std::string path = pathFromQStringOrThrow(droppedFiles.front());
  if (path.size() > kDroppedPathLimit) {
    path.resize(kDroppedPathLimit);
  }
  bool opened = false;
  if (fileExists(path)) {
    // An open command that opened a document has put its text in; one that stopped
    // (no code, a wrong code, a file that is not a text) has left the text alone.
    const TextChangeWatch watch(*m_textArea);
    opened = openByExtension(path) && watch.textChanged();
  }
  // Qt releases the drop by itself.
  // Only a document actually opened is marked as not modified: a drop that opened
  // nothing leaves unsaved text marked as unsaved, so closing still asks.
  if (opened) {
    m_textArea->setModified(false);
  }
}

void MainWindow::runDeferredDrop() noexcept {
  // A window that is about to close opens nothing more.
  if (m_closeWhenIdle) {
    m_droppedDuringWork.clear();
  }
  if (m_droppedDuringWork.isEmpty()) {
    return;
  }
  // Opened from the event loop, not from inside the work that just finished.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const QStringList dropped = std::exchange(m_droppedDuringWork, {});
        runGuarded([this, &dropped] { openDroppedFiles(dropped); });
      },
      Qt::QueuedConnection);
}

void MainWindow::endDocumentWork() noexcept {
  runDeferredClose();
  runDeferredDrop();
}

void MainWindow::showDocumentStillBusy() {
  m_bottomStrip->showStillBusy();
}

// Последний файл
void MainWindow::openLastFile() {
  // The reader is told why nothing happens: the last file can be opened only once
  // the document on screen is in.
  if (isDocumentBusy()) {
    showDocumentStillBusy();
    return;
  }
  // Only on an empty text area.
  if (!m_textArea->isEmpty()) {
    return;
  }
  // The path the settings name is handed over, even when its file has gone; without
  // the key, the path handed over last stays.
  const std::string path = settings().lastFile(m_pathHandedOverLast);
  rememberPathHandedOver(path);
  // A missing file does nothing, silently.
  if (!fileExists(path)) {
    return;
  }
  openByExtension(path);
}

bool MainWindow::openByExtension(const std::string& path) {
  // Only the extension's exact case counts here: ".TXT" opens nothing, and the
  // path handed over last stays as it was.
  const DocumentFormat* format = m_formats.claimingName(path, NameCase::Exact);
  if (format == nullptr) {
    return false;
  }
  handOverToOpenCommand(format->openCommand(), path);
  return true;
}

void MainWindow::rememberPathHandedOver(const std::string& path) {
  m_pathHandedOverLast = path;
}

void MainWindow::handOverToOpenCommand(OpenCommand command, const std::string& path) {
  rememberPathHandedOver(path);
  switch (command) {
  case OpenCommand::PlainText:
    openTextFile(path);
    return;
  case OpenCommand::Encrypted:
    openEncryptedFile(path);
    return;
  }
}

} // namespace scrivlet
