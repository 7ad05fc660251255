#pragma once

// The save-changes prompt: asked by the main window's close handler when the text
// on screen has unsaved changes. It leaves its answer in CloseAnswer. Made anew for
// every question and shown modally; it has no keyboard handling of its own, so
// Enter and Esc do nothing and only its three panels or its frame close it.

#include <QDialog>

class QLabel;

namespace scrivlet {

class PanelButton;
struct ProgramState;

class TForm6 : public QDialog {
  Q_OBJECT
public:
  /// The prompt of the main window owner, answering into state.
  TForm6(QWidget* owner, ProgramState& state);

  QLabel* Label1 = nullptr;      ///< "Текст был изменён."
  QLabel* Label2 = nullptr;      ///< "Сохранить изменения ?"
  PanelButton* Panel1 = nullptr; ///< "Да"
  PanelButton* Panel2 = nullptr; ///< "Нет"
  PanelButton* Panel3 = nullptr; ///< "Отмена"

  void Panel1Click(); // Да
  void Panel2Click(); // Нет
  void Panel3Click(); // Отмена
  /// Runs on every way the prompt closes: an unanswered prompt means cancel.
  void FormClose();

  /// Every way out of the prompt (accept, reject, done) goes through its close.
  void done(int result) override;
  /// Esc rejects a dialog; here it does nothing.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  ProgramState& m_state;
};

} // namespace scrivlet
