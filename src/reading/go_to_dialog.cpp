/*
 * Asks for a line or percentage and checks the input only when OK is pressed. The button box calls
 * the overridden accept(), which passes the raw text to goToTarget() and either shows the sentence
 * it returns or stores the line and closes. The line count is fixed at construction, so input is
 * judged against the document as it was then.
 */
#include "reading/go_to_dialog.h"

#include "reading/reading_place.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

const QColor kProblemColour(176, 0, 32);

} // namespace

GoToDialog::GoToDialog(int lineCount, int caretLine, QWidget* parent) : QDialog(parent), m_lineCount(lineCount) {
  setObjectName(u"goToDialog"_s);
  setWindowTitle(u"Перейти"_s);
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  // An empty document still reads "от 1 до 1" and not "от 1 до 0".
  auto* caption = new QLabel(u"Номер строки (от 1 до %1) или процент, например 45%:"_s.arg(std::max(lineCount, 1)), this);
  caption->setObjectName(u"goToCaption"_s);
  m_field = new QLineEdit(QString::number(caretLine + 1), this);
  m_field->setObjectName(u"goToField"_s);
  m_field->selectAll();
  caption->setBuddy(m_field);

  m_problem = new QLabel(this);
  m_problem->setObjectName(u"goToProblem"_s);
  m_problem->setWordWrap(true);
  QPalette palette = m_problem->palette();
  palette.setColor(QPalette::WindowText, kProblemColour);
  m_problem->setPalette(palette);
  m_problem->hide();

  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_buttons->setObjectName(u"goToButtons"_s);
  m_buttons->button(QDialogButtonBox::Ok)->setObjectName(u"goToOkButton"_s);
  m_buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
  m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"goToCancelButton"_s);

  layout->addWidget(caption);
  layout->addWidget(m_field);
  layout->addWidget(m_problem);
  layout->addWidget(m_buttons);

  connect(m_buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
  // A changed input is no longer the one the sentence was about.
  connect(m_field, &QLineEdit::textEdited, m_problem, &QWidget::hide);
}

// The label keeps its old sentence after an edit hides it, so hidden counts as no problem.
// isHidden() looks at the label's own flag, so the answer holds even while the dialog itself is
// not on screen.
QString GoToDialog::problem() const {
  return m_problem->isHidden() ? QString() : m_problem->text();
}

void GoToDialog::accept() {
  const GoToTarget target = goToTarget(m_field->text(), m_lineCount);
  // Returning without QDialog::accept() keeps the dialog open.
  if (!target.line) {
    m_problem->setText(target.problem);
    m_problem->show();
    m_field->setFocus();
    m_field->selectAll();
    return;
  }
  // Stored before the base call, which emits the signals whose receivers may read chosenLine().
  m_chosenLine = target.line;
  QDialog::accept();
}

} // namespace scrivlet
