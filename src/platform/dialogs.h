#pragma once

// The platform's dialogs and message boxes. Window code never calls QFileDialog,
// QMessageBox or QDialog::exec directly: everything goes through the DialogHost,
// which is Qt's real dialogs in the program and a scripted answer in tests.

#include "platform/colour.h"
#include "platform/font_style.h"

#include <QString>

#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace scrivlet {

/// A font as the font dialog offers it: name, size in points, colour and styles.
struct FontChoice {
  QString name;
  int pointSize = 0;
  ColourNumber colour = kBlack;
  FontStyles styles;
};

class DialogHost {
public:
  virtual ~DialogHost() = default;

  /// The chosen native file name, or nothing when cancelled. filter is Qt's form.
  virtual std::optional<QString> askOpenFileName(QWidget* parent, const QString& filter,
                                                 const QString& fileName) = 0;
  /// As askOpenFileName; the dialog never asks about replacing a file itself.
  /// selectedFilter names the filter entry shown first and, after a choice, holds
  /// the one the user left chosen.
  virtual std::optional<QString> askSaveFileName(QWidget* parent, const QString& filter, const QString& fileName,
                                                 QString& selectedFilter) = 0;
  virtual std::optional<FontChoice> askFont(QWidget* parent, const FontChoice& current) = 0;
  virtual std::optional<ColourNumber> askColour(QWidget* parent, ColourNumber current) = 0;
  /// One sentence and an OK button.
  virtual void showMessage(QWidget* parent, const QString& text) = 0;
  /// Shows a window modally and returns when it has closed.
  virtual void runModal(QDialog& dialog) = 0;
};

/// The host in force: Qt's dialogs unless a test has installed another.
DialogHost& dialogHost();

/// Installs a host (a test's); nullptr restores Qt's dialogs.
void installDialogHost(DialogHost* host);

/// A filter "Desc|*.txt|Desc|*.TXT" in Qt's form "Desc (*.txt);;Desc (*.TXT)".
QString qtFilterFromPipes(const QString& filter);

/// Shows a plain message box with one sentence and an OK button.
void ShowMessage(const QString& text);

/// Asks whether to go ahead with an action that cannot be undone: a message box with
/// the question, a button captioned for the action and "Отмена", which is the
/// default and also answers Esc and the close box. True only for the action's button.
/// Its object name is "confirmation", for tests that answer it.
bool confirmAction(const QString& question, const QString& actionCaption);

/// The open dialog of a window: filter and file name, kept between uses.
class OpenDialog {
public:
  explicit OpenDialog(QWidget* owner) : m_owner(owner) {}
  QString filter;       ///< "Desc|*.ext|..." as the program writes it
  std::string fileName; ///< 1251 path; the last name chosen
  /// Shows the dialog; true when the user chose a file (fileName then holds it).
  /// Throws ScrivletError when 1251 cannot hold the chosen name.
  bool execute();

private:
  QWidget* m_owner;
};

/// The save dialog of a window, as OpenDialog.
class SaveDialog {
public:
  explicit SaveDialog(QWidget* owner) : m_owner(owner) {}
  QString filter;
  std::string fileName;
  /// Which entry of filter is chosen, counted from 1: the one shown first, and
  /// after execute() the one the user left chosen.
  int filterIndex = 1;
  bool execute();

private:
  QWidget* m_owner;
};

/// Shows a window modally through the host.
void runModal(QDialog& dialog);

} // namespace scrivlet
