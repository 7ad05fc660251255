#pragma once

// The save-changes prompt: asked by the main window's close handler when the text
// on screen has unsaved changes, which reads its answer once it has closed. Made anew for
// every question and shown modally; it has no keyboard handling of its own, so
// Enter and Esc do nothing and only its three panels or its frame close it.

#include <QDialog>

class QLabel;

namespace scrivlet {

class PanelButton;

/// The answer of the save-changes prompt.
enum class CloseReply {
  None,               ///< no answer yet
  Cancel,             ///< keep the window open
  CloseWithoutSaving,
  SaveBeforeClosing,
};

class SavePrompt : public QDialog {
  Q_OBJECT
public:
  /// The prompt of the main window owner.
  explicit SavePrompt(QWidget* owner);

  /// The user's answer: none until the prompt has been answered or closed.
  CloseReply answer() const { return m_answer; }

  QLabel* m_changedLabel = nullptr;       ///< "Текст был изменён."
  QLabel* m_questionLabel = nullptr;      ///< "Сохранить изменения ?"
  PanelButton* m_saveButton = nullptr;    ///< "Да"
  PanelButton* m_discardButton = nullptr; ///< "Нет"
  PanelButton* m_cancelButton = nullptr;  ///< "Отмена"

  void saveBeforeClosing();  // Да
  void closeWithoutSaving(); // Нет
  void cancelClose();        // Отмена
  /// Runs on every way the prompt closes: an unanswered prompt means cancel.
  void treatUnansweredAsCancel();

  /// Every way out of the prompt (accept, reject, done) goes through its close.
  void done(int result) override;
  /// Esc rejects a dialog; here it does nothing.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  CloseReply m_answer = CloseReply::None;
};

} // namespace scrivlet
