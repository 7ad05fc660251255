#pragma once

// The help window: a fixed text about the program and its keys, shown modally by
// Справка (F1). Made anew for every showing, so whatever the user typed into the
// text is gone the next time.

#include "bufferview/text_box.h"

#include <QDialog>
#include <QStringList>

namespace scrivlet {

/// The help text, line by line (31 lines).
QStringList helpLines();

class HelpWindow : public QDialog {
  Q_OBJECT
public:
  explicit HelpWindow(QWidget* owner);

  TextBox* m_helpText = nullptr;

protected:
  /// Enter and Esc do not close the help window; only its close box and Alt+F4 do.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

} // namespace scrivlet
