#include "encryption/code_window.h"

#include "documents/text_file_form.h"
#include "encryption/command_messages.h"
#include "encryption/key_schedule.h"
#include "encryption/messages.h"
#include "platform/busy_cursor.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/panel_button.h"
#include "platform/window_look.h"
#include "shell/tform1.h"


namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 592;
constexpr int kClientHeight = 366;
constexpr int kMemoHeight = 329;
const QColor kWindowColour(0, 204, 204);
const QColor kPanelButtonColour(0, 255, 255);

PanelButton* makePanelButton(const QString& name, const QString& caption, const QRect& geometry,
                             QWidget* parent) {
  auto* button = new PanelButton(caption, PressedLook::OuterLowered, parent);
  button->setObjectName(name);
  button->setColour(kPanelButtonColour);
  button->setFont(msSansSerif(13));
  button->setGeometry(geometry);
  return button;
}

} // namespace

TForm2::TForm2(TForm1& owner) : QDialog(&owner), m_owner(owner) {
  setObjectName(u"Form2"_s);
  setUpFixedDialog(*this, u"Код"_s, QSize(kClientWidth, kClientHeight), kWindowColour);
  setFont(msSansSerif(11));
  buildLayout();
  connectCommands();
  centreOnScreen(*this);
}

void TForm2::buildLayout() {
  Memo1 = new Memo(this);
  Memo1->setObjectName(u"Memo1"_s);
  Memo1->setFont(msSansSerif(13));
  Memo1->setScrollBars(ScrollBars::Vertical);
  Memo1->setGeometry(0, 0, kClientWidth, kMemoHeight);

  Panel2 = makePanelButton(u"Panel2"_s, u"Открыть"_s, QRect(160, 336, 70, 25), this);
  Panel3 = makePanelButton(u"Panel3"_s, u"Сохранить"_s, QRect(304, 336, 80, 25), this);
  Panel1 = makePanelButton(u"Panel1"_s, u"Код"_s, QRect(472, 336, 70, 25), this);
}

void TForm2::connectCommands() {
  connect(Panel2, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel2Click(); }); });
  connect(Panel3, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel3Click(); }); });
  connect(Panel1, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel1Click(); }); });
}

// Открыть: loads a code text file into the memo.
void TForm2::Panel2Click() {
  OpenDialog1.filter = u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT"_s;
  if (!OpenDialog1.execute()) {
    return;
  }
  if (!fileExists(OpenDialog1.fileName)) {
    return;
  }
  BusyCursor busy;
  Memo1->setText(readTextForTextArea(OpenDialog1.fileName));
}

// Сохранить: writes the code text to a new file, never over an existing one.
void TForm2::Panel3Click() {
  SaveDialog1.fileName = m_owner.state.ProgramDir + "/Scrivlet.txt";
  if (!SaveDialog1.execute()) {
    return;
  }
  const std::string path = withTextExtension(SaveDialog1.fileName);
  if (fileExists(path)) {
    ShowMessage(fileExistsMessage());
    return;
  }
  BusyCursor busy;
  // The file holds the secret in the clear, so only its owner may read it.
  writeWholeFile(path, Memo1->text(), AtomicFileWriter::NewFileMode::OwnerOnly);
}

// Код: derives the key material from the code text and closes the window on success.
void TForm2::Panel1Click() {
  DerivationResult result;
  {
    BusyCursor busy;
    result = deriveKeyDigits(Memo1->text());
  }
  if (result.outcome != Derivation::Derived) {
    // A rejected code disables the key that was in force until a later one succeeds.
    m_owner.state.KeyMissing = true;
    ShowMessage(sentence(derivationMessage(result.outcome)));
    return;
  }
  m_owner.state.KeyDigits = std::move(result.key);
  m_owner.state.KeyMissing = false;
  accept();
}

// Шифрование > Код: shows a fresh code window; it is destroyed, code text and all,
// when it closes.
void TForm1::mm3Click() {
  if (isDocumentBusy()) {
    return;
  }
  TForm2 window(*this);
  runModal(window);
}

} // namespace scrivlet
