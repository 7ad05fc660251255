#include "shell/save_prompt.h"

#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/window_look.h"
#include "shell/program_state.h"

#include <QCloseEvent>
#include <QLabel>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 389;
constexpr int kClientHeight = 149;
const QColor kWindowColour(79, 255, 167);

} // namespace

TForm6::TForm6(QWidget* owner, ProgramState& state) : QDialog(owner), m_state(state) {
  setObjectName(u"Form6"_s);
  setUpFixedDialog(*this, u"Scrivlet"_s, QSize(kClientWidth, kClientHeight), kWindowColour);

  auto makeLabel = [this](const QString& name, const QString& text, int top) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(msSansSerif(16));
    label->move(32, top);
    label->adjustSize();
    return label;
  };
  Label1 = makeLabel(u"Label1"_s, u"Текст был изменён."_s, 24);
  Label2 = makeLabel(u"Label2"_s, u"Сохранить изменения ?"_s, 56);

  // The panels take no keyboard focus (PanelButton never does).
  auto makePanel = [this](const QString& name, const QString& caption, int left, const QColor& colour) {
    auto* panel = new PanelButton(caption, PressedLook::DoubleBevel, this);
    panel->setObjectName(name);
    panel->setFont(msSansSerif(16));
    panel->setColour(colour);
    panel->setGeometry(left, 104, 89, 25);
    return panel;
  };
  Panel1 = makePanel(u"Panel1"_s, u"Да"_s, 32, QColor(0, 255, 255));
  Panel2 = makePanel(u"Panel2"_s, u"Нет"_s, 152, QColor(255, 174, 94));
  Panel3 = makePanel(u"Panel3"_s, u"Отмена"_s, 272, QColor(117, 255, 255));

  connect(Panel1, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel1Click(); }); });
  connect(Panel2, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel2Click(); }); });
  connect(Panel3, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel3Click(); }); });
}

// Да
void TForm6::Panel1Click() {
  m_state.CloseAnswer = CloseReply::SaveBeforeClosing;
  close();
}

// Нет
void TForm6::Panel2Click() {
  m_state.CloseAnswer = CloseReply::CloseWithoutSaving;
  close();
}

// Отмена
void TForm6::Panel3Click() {
  close();
}

void TForm6::FormClose() {
  if (m_state.CloseAnswer == CloseReply::None) {
    m_state.CloseAnswer = CloseReply::Cancel;
  }
}

void TForm6::done(int /*result*/) {
  close();
}

void TForm6::reject() {
  // Esc does nothing: the prompt closes only by its panels or its frame.
}

void TForm6::closeEvent(QCloseEvent* event) {
  runGuarded([this] { FormClose(); });
  // Ends the modal loop; called while closing, QDialog only hides the window.
  QDialog::done(m_state.CloseAnswer == CloseReply::Cancel ? QDialog::Rejected : QDialog::Accepted);
  event->accept();
}

void TForm6::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the main window.
  centreOnScreen(*this);
  QDialog::showEvent(event);
}

} // namespace scrivlet
