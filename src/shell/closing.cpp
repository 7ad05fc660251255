#include "shell/main_window.h"

#include "bookmarks/files_window.h"
#include "platform/dialogs.h"
#include "shell/save_prompt.h"

#include <QMetaObject>

#include <exception>
#include <functional>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Clears a flag on every way out of a scope.
class ClearOnExit {
public:
  explicit ClearOnExit(bool& flag) : m_flag(flag) {}
  ~ClearOnExit() { m_flag = false; }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
  bool& m_flag;
};

/// Runs one of the writes made once the close is certain. A file that cannot be
/// written is reported, and the close goes on: the text has already been saved or
/// given up, and a program that cannot write its settings must still be closable.
void writeKeepingClosable(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& error) {
    ShowMessage(QString::fromUtf8(error.what()));
  }
}

} // namespace

// Closing the main window: its close box, Alt+F4 or its system menu.
CloseVerdict MainWindow::confirmClose() {
  // An encrypted open or save is letting messages run: the close waits for it and is
  // asked again once it has finished (runDeferredClose).
  if (isDocumentBusy()) {
    m_closeWhenIdle = true;
    return CloseVerdict::Refuse;
  }
  // A close asked for while this one's own save was running is answered by this one.
  const ClearOnExit answered(m_closeWhenIdle);

  // Only text with unsaved changes asks whether to save them.
  CloseReply answer = CloseReply::None;
  if (!m_textArea->isEmpty() && m_textArea->isModified()) {
    SavePrompt prompt(this);
    runModal(prompt);
    answer = prompt.answer();
  }
  if (answer == CloseReply::Cancel) {
    return CloseVerdict::Refuse;
  }
  // Saved the way the document was last stored; a save that wrote nothing keeps the
  // window open.
  if (answer == CloseReply::SaveBeforeClosing) {
    const SaveResult saved = m_document.format().isEncrypted() ? saveEncryptedFile() : saveTextFile();
    // Text typed while an encrypted save let messages run is still unsaved: closing
    // now would lose it.
    if (saved == SaveResult::NothingWritten || m_textArea->isModified()) {
      ShowMessage(u"Текст не сохранён"_s);
      return CloseVerdict::Refuse;
    }
  }
  // From here on the close is certain.
  writeKeepingClosable([this] { writeSettingsAtClose(); });
  // Only with word wrap off, a current file and some text (saveReadingPosition
  // tests all three).
  writeKeepingClosable([this] { m_bookmarkPanel->saveReadingPosition(); });
  // The bookmarked-files window belongs to the main window and ends with it.
  if (m_bookmarkedFilesWindow != nullptr) {
    m_bookmarkedFilesWindow->close();
  }
  return CloseVerdict::Proceed;
}

void MainWindow::runDeferredClose() noexcept {
  if (!m_closeWhenIdle) {
    return;
  }
  // Asked from the event loop, not from inside the transform that just finished.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_closeWhenIdle && !isDocumentBusy()) {
          close();
        }
      },
      Qt::QueuedConnection);
}

} // namespace scrivlet
