/*
 * Shows dialogs through a replaceable DialogHost, looked up anew at each call, so an installed
 * host takes effect at once. OpenDialog and SaveDialog turn their pipe-separated filter into Qt's
 * form and their 1251 path into a QString, ask the host, and convert the answer back. A cancelled
 * choice travels as an empty optional and leaves their fields as they were.
 */
#include "platform/dialogs.h"

#include "platform/font_dialog.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace scrivlet {
namespace {

class QtDialogHost final : public DialogHost {
public:
  std::optional<QString> askOpenFileName(QWidget* parent, const QString& filter, const QString& fileName) override {
    const QString chosen = QFileDialog::getOpenFileName(parent, QStringLiteral("Открыть"), fileName, filter, nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    // Qt reports a cancelled file dialog as an empty string.
    if (chosen.isEmpty()) {
      return std::nullopt;
    }
    return chosen;
  }

  std::optional<QString> askSaveFileName(QWidget* parent, const QString& filter, const QString& fileName,
                                         QString& selectedFilter) override {
    // DontConfirmOverwrite stops Qt from asking about an existing file, so that question is left
    // to the caller.
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Сохранить как"), fileName, filter, &selectedFilter,
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
      return std::nullopt;
    }
    return chosen;
  }

  std::optional<FontChoice> askFont(QWidget* parent, const FontChoice& current) override {
    FontColourDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted) {
      return std::nullopt;
    }
    return dialog.choice();
  }

  std::optional<ColourNumber> askColour(QWidget* parent, ColourNumber current) override {
    const QColor chosen = QColorDialog::getColor(qColorFromNumber(current, Qt::white), parent);
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid()) {
      return std::nullopt;
    }
    return numberFromQColor(chosen);
  }

  void showMessage(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
  }

  void runModal(QDialog& dialog) override { dialog.exec(); }
};

QtDialogHost& qtDialogHost() {
  static QtDialogHost host;
  return host;
}

// Not owned: an installed host must stay alive until it is replaced or nullptr is installed.
DialogHost* g_installedHost = nullptr;

// An open modal dialog comes first, so that a message raised from it belongs to it and not to the
// window behind. The result may be null, which gives a box without a parent.
QWidget* messageParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return QApplication::activeWindow();
}

} // namespace

DialogHost& dialogHost() {
  return g_installedHost != nullptr ? *g_installedHost : qtDialogHost();
}

void installDialogHost(DialogHost* host) {
  g_installedHost = host;
}

QString qtFilterFromPipes(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  // Takes the parts in pairs; an unpaired last one is dropped, such as the empty part after the
  // final pipe in "A|*.a|".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
      continue;
    }
    entries << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

void ShowMessage(const QString& text) {
  dialogHost().showMessage(messageParent(), text);
}

bool confirmAction(const QString& question, const QString& actionCaption) {
  QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question, QMessageBox::NoButton,
                  messageParent());
  box.setObjectName(QStringLiteral("confirmation"));
  const QPushButton* const action = box.addButton(actionCaption, QMessageBox::AcceptRole);
  QPushButton* const cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  // Goes through the host instead of box.exec(), so an installed host can answer the question.
  runModal(box);
  // If the host returns with no button clicked, clickedButton() is null and the answer is no.
  return box.clickedButton() == action;
}

bool OpenDialog::execute() {
  const auto chosen = dialogHost().askOpenFileName(m_owner, qtFilterFromPipes(filter), qStringFromPath(fileName));
  if (!chosen) {
    return false;
  }
  // The conversion can throw; fileName then still holds the previous name.
  fileName = pathFromQStringOrThrow(*chosen);
  return true;
}

bool SaveDialog::execute() {
  // An empty filter still splits into one empty entry, so entries.front() below is valid.
  const QStringList entries = qtFilterFromPipes(filter).split(QStringLiteral(";;"));
  // filterIndex counts from 1, and one outside the list falls back to the first entry.
  QString selected = entries.value(filterIndex - 1, entries.front());
  const auto chosen =
      dialogHost().askSaveFileName(m_owner, entries.join(QStringLiteral(";;")), qStringFromPath(fileName), selected);
  if (!chosen) {
    return false;
  }
  fileName = pathFromQStringOrThrow(*chosen);
  // An unknown filter gives -1, raised to 0 and so stored as 1; of identical entries, the first is
  // stored.
  filterIndex = static_cast<int>(std::max<qsizetype>(entries.indexOf(selected), 0)) + 1;
  return true;
}

void runModal(QDialog& dialog) {
  dialogHost().runModal(dialog);
}

} // namespace scrivlet
