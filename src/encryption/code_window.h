#pragma once

// The code window (Шифрование > Код): the user types a code text or loads it from a
// file, may save it to a file, and presses "Код" to derive the key material that the
// encrypted open and save use. The code text lives only in the window's text area and
// is wiped when the window goes; the key material goes to the key store it was given,
// which outlives the window.

#include "platform/dialogs.h"

#include <QDialog>

#include <string>

namespace scrivlet {

class BufferTextView;
class PanelButton;
class KeyStore;

class CodeWindow : public QDialog {
  Q_OBJECT
public:
  /// Builds the window over the store that receives the key material. Сохранить
  /// offers "Scrivlet.txt" in programDir (a 1251 path without a trailing "/").
  CodeWindow(KeyStore& keys, std::string programDir, QWidget* parent);
  /// Wipes the code text from the text area.
  ~CodeWindow() override;

  // Controls.
  BufferTextView* m_codeTextArea = nullptr;
  PanelButton* m_openCodeFileButton = nullptr; ///< "Открыть"
  PanelButton* m_saveCodeFileButton = nullptr; ///< "Сохранить"
  PanelButton* m_deriveKeyButton = nullptr;    ///< "Код"
  OpenDialog m_openDialog{this};
  SaveDialog m_saveDialog{this};

  void openCodeFile(); // Открыть
  void saveCodeFile(); // Сохранить
  void deriveKey();    // Код

private:
  void buildLayout();
  void connectCommands();

  KeyStore& m_keys;
  std::string m_programDir; ///< where Сохранить offers to save the code text
};

} // namespace scrivlet
