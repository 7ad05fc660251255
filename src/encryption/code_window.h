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
class TForm1;

class TForm2 : public QDialog {
  Q_OBJECT
public:
  /// Builds the window for its owner, whose shared state receives the key material.
  explicit TForm2(TForm1& owner);

  // Controls, by their designer names.
  Memo* Memo1 = nullptr;
  PanelButton* Panel2 = nullptr; ///< "Открыть"
  PanelButton* Panel3 = nullptr; ///< "Сохранить"
  PanelButton* Panel1 = nullptr; ///< "Код"
  OpenDialog OpenDialog1{this};
  SaveDialog SaveDialog1{this};

  void Panel2Click(); // Открыть
  void Panel3Click(); // Сохранить
  void Panel1Click(); // Код

private:
  void buildLayout();
  void connectCommands();

  TForm1& m_owner;
};

} // namespace scrivlet
