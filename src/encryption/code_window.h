#pragma once

// The code window (Шифрование > Код): the user types a code text or loads it from a
// file, may save it to a file, and presses "Код" to derive the key material that the
// encrypted open and save use. The code text lives only in the window's memo and is
// gone when the window closes; the key material stays with the main window.

#include "platform/dialogs.h"

#include <QDialog>

namespace scrivlet {

class Memo;
class PanelButton;
class MainWindow;

class CodeWindow : public QDialog {
  Q_OBJECT
public:
  /// Builds the window for its owner, whose shared state receives the key material.
  explicit CodeWindow(MainWindow& owner);

  // Controls, by their designer names.
  Memo* m_codeTextArea = nullptr;
  PanelButton* m_openCodeFileButton = nullptr; ///< "Открыть"
  PanelButton* m_saveCodeFileButton = nullptr; ///< "Сохранить"
  PanelButton* m_deriveKeyButton = nullptr; ///< "Код"
  OpenDialog m_openDialog{this};
  SaveDialog m_saveDialog{this};

  void openCodeFile(); // Открыть
  void saveCodeFile(); // Сохранить
  void deriveKey(); // Код

private:
  void buildLayout();
  void connectCommands();

  MainWindow& m_owner;
};

} // namespace scrivlet
