#include "shell/tform1.h"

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
CloseVerdict TForm1::FormClose() {
  // An encrypted open or save is letting messages run: the close waits for it and is
  // asked again once it has finished (runDeferredClose).
  if (isDocumentBusy()) {
    m_closeWhenIdle = true;
    return CloseVerdict::Refuse;
  }
  // A close asked for while this one's own save was running is answered by this one.
  const ClearOnExit answered(m_closeWhenIdle);

  // 1.
  state.CloseAnswer = CloseReply::None;
  // 2.
  if (!Memo1->isEmpty() && Memo1->isModified()) {
    TForm6 prompt(this, state);
    runModal(prompt);
  }
  // 3.
  if (state.CloseAnswer == CloseReply::Cancel) {
    state.CloseAnswer = CloseReply::None;
    return CloseVerdict::Refuse;
  }
  // 4.
  if (state.CloseAnswer == CloseReply::SaveBeforeClosing) {
    if (state.IsEncrypted) {
      mm5Click();
    } else {
      mm15Click();
    }
    // Text typed while an encrypted save let messages run is still unsaved: closing
    // now would lose it.
    if (state.CloseAnswer == CloseReply::SaveBeforeClosing || Memo1->isModified()) {
      ShowMessage(u"Текст не сохранён"_s);
      return CloseVerdict::Refuse;
    }
  }
  // 5.
  writeKeepingClosable([this] { writeSettingsAtClose(); });
  // 6. Only with word wrap off, a current file and some text (SaveReadingPosition
  //    tests all three).
  writeKeepingClosable([this] { SaveReadingPosition(); });
  // 7. The bookmarked-files window belongs to the main window and ends with it.
  if (Form3 != nullptr) {
    Form3->close();
  }
  return CloseVerdict::Proceed;
}

void TForm1::runDeferredClose() noexcept {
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
