/*
 * Asks whether to keep unsaved changes and turns the choice into one stored answer. Each panel's
 * click runs its handler through the guard; the handler records its answer, if it has one, and
 * closes the window. The close event then settles the answer and ends the modal loop, so the owner
 * reads the answer after that.
 */
#include "shell/save_prompt.h"

#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/window_look.h"

#include <QCloseEvent>
#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 389;
constexpr int kClientHeight = 149;
const QColor kWindowColour(79, 255, 167);

} // namespace

SavePrompt::SavePrompt(QWidget* owner) : QDialog(owner) {
  setObjectName(u"SavePrompt"_s);
  setUpFixedDialog(*this, u"Scrivlet"_s, QSize(kClientWidth, kClientHeight), kWindowColour);

  auto makeLabel = [this](const QString& name, const QString& text, int top) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(msSansSerif(16));
    label->move(32, top);
    label->adjustSize();
    return label;
  };
  m_changedLabel = makeLabel(u"changedLabel"_s, u"Текст был изменён."_s, 24);
  m_questionLabel = makeLabel(u"questionLabel"_s, u"Сохранить изменения ?"_s, 56);

  // The panels take no keyboard focus (PanelButton never does).
  auto makePanel = [this](const QString& name, const QString& caption, int left, const QColor& colour) {
    auto* panel = new PanelButton(caption, PressedLook::DoubleBevel, this);
    panel->setObjectName(name);
    panel->setFont(msSansSerif(16));
    panel->setColour(colour);
    // With lefts 120 apart and a width of 89, 31 pixels separate the panels; the last ends at 361,
    // inside the client width of 389.
    panel->setGeometry(left, 104, 89, 25);
    return panel;
  };
  m_saveButton = makePanel(u"saveButton"_s, u"Да"_s, 32, QColor(0, 255, 255));
  m_discardButton = makePanel(u"discardButton"_s, u"Нет"_s, 152, QColor(255, 174, 94));
  m_cancelButton = makePanel(u"cancelButton"_s, u"Отмена"_s, 272, QColor(117, 255, 255));

  connect(m_saveButton, &PanelButton::clicked, this, [this] { runGuarded([this] { saveBeforeClosing(); }); });
  connect(m_discardButton, &PanelButton::clicked, this, [this] { runGuarded([this] { closeWithoutSaving(); }); });
  connect(m_cancelButton, &PanelButton::clicked, this, [this] { runGuarded([this] { cancelClose(); }); });
}

// Да
void SavePrompt::saveBeforeClosing() {
  // Set before close(), which runs closeEvent at once and would turn a missing answer into Cancel.
  m_answer = CloseReply::SaveBeforeClosing;
  close();
}

// Нет
void SavePrompt::closeWithoutSaving() {
  m_answer = CloseReply::CloseWithoutSaving;
  close();
}

// Отмена
void SavePrompt::cancelClose() {
  // Leaves the answer at None, so this takes the same path as closing by the frame.
  close();
}

void SavePrompt::treatUnansweredAsCancel() {
  if (m_answer == CloseReply::None) {
    m_answer = CloseReply::Cancel;
  }
}

// The result passed in is dropped: accept() on an unanswered prompt ends as Cancel and Rejected.
void SavePrompt::done(int /*result*/) {
  close();
}

void SavePrompt::reject() {
  // Esc does nothing: the prompt closes only by its panels or its frame.
}

// QDialog::closeEvent is not called: it closes through reject(), which does nothing here, so the
// prompt would stay open.
void SavePrompt::closeEvent(QCloseEvent* event) {
  runGuarded([this] { treatUnansweredAsCancel(); });
  // Ends the modal loop; called while closing, QDialog only hides the window.
  QDialog::done(m_answer == CloseReply::Cancel ? QDialog::Rejected : QDialog::Accepted);
  event->accept();
}

void SavePrompt::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the main window.
  centreOnScreen(*this);
  // Runs after the centring, because QDialog places a dialog that has not been moved yet over its
  // parent.
  QDialog::showEvent(event);
}

} // namespace scrivlet
