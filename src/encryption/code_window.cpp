#include "encryption/code_window.h"

#include "bufferview/buffer_text_view.h"
#include "encryption/command_messages.h"
#include "encryption/key_schedule.h"
#include "encryption/key_store.h"
#include "encryption/messages.h"
#include "encryption/secret_bytes.h"
#include "encryption/zeks_code.h"
#include "platform/busy_cursor.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/text_file_form.h"
#include "platform/window_lock_wait.h"
#include "platform/window_look.h"
#include "textbuffer/text_codec.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 592;
constexpr int kClientHeight = 366;
constexpr int kMemoHeight = 329;
const QColor kWindowColour(0, 204, 204);
const QColor kPanelButtonColour(0, 255, 255);
/// The text area keeps the code text in UTF-8, so that a typed character that 1251
/// lacks stays what it is on screen and holdsCharacterBeyond1251 can tell.
const TextFileFormat kCodeTextFormat{TextEncoding::Utf8, false, LineBreak::CrLf};

/// A 1251 code text in UTF-8, written into one buffer sized for its longest form, so
/// that no outgrown copy is left behind; the caller wipes it.
std::string codeTextInUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(3 * text.size());
  for (const char byte : text) {
    appendUtf8(unicodeFromCp1251(static_cast<unsigned char>(byte)), utf8);
  }
  return utf8;
}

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

CodeWindow::CodeWindow(KeyStore& keys, std::string programDir, QWidget* parent)
    : QDialog(parent), m_keys(keys), m_programDir(std::move(programDir)) {
  setObjectName(u"CodeWindow"_s);
  setUpFixedDialog(*this, u"Код"_s, QSize(kClientWidth, kClientHeight), kWindowColour);
  setFont(msSansSerif(11));
  buildLayout();
  connectCommands();
  centreOnScreen(*this);
}

CodeWindow::~CodeWindow() {
  m_codeTextArea->wipe();
}

void CodeWindow::buildLayout() {
  m_codeTextArea = new BufferTextView(this);
  m_codeTextArea->setObjectName(u"codeTextArea"_s);
  m_codeTextArea->setText({}, kCodeTextFormat);
  m_codeTextArea->setFont(msSansSerif(13));
  m_codeTextArea->setScrollBars(ScrollBars::Vertical);
  m_codeTextArea->setGeometry(0, 0, kClientWidth, kMemoHeight);

  m_openCodeFileButton = makePanelButton(u"openCodeFileButton"_s, u"Открыть"_s, QRect(160, 336, 70, 25), this);
  m_saveCodeFileButton = makePanelButton(u"saveCodeFileButton"_s, u"Сохранить"_s, QRect(304, 336, 80, 25), this);
  m_deriveKeyButton = makePanelButton(u"deriveKeyButton"_s, u"Код"_s, QRect(472, 336, 70, 25), this);
}

void CodeWindow::connectCommands() {
  connect(m_openCodeFileButton, &PanelButton::clicked, this, [this] { runGuarded([this] { openCodeFile(); }); });
  connect(m_saveCodeFileButton, &PanelButton::clicked, this, [this] { runGuarded([this] { saveCodeFile(); }); });
  connect(m_deriveKeyButton, &PanelButton::clicked, this, [this] { runGuarded([this] { deriveKey(); }); });
}

// Открыть: loads a code text file into the text area, wiping the text it replaces.
void CodeWindow::openCodeFile() {
  m_openDialog.filter = u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT"_s;
  if (!m_openDialog.execute()) {
    return;
  }
  if (!fileExists(m_openDialog.fileName)) {
    return;
  }
  BusyCursor busy;
  std::string codeText = readTextForTextArea(m_openDialog.fileName);
  const WipeOnExit wipeCodeText(codeText);
  std::string utf8CodeText = codeTextInUtf8(codeText);
  const WipeOnExit wipeUtf8CodeText(utf8CodeText);
  m_codeTextArea->wipe();
  m_codeTextArea->setText(utf8CodeText, kCodeTextFormat);
}

// Сохранить: writes the code text to a new file, never over an existing one.
void CodeWindow::saveCodeFile() {
  m_saveDialog.fileName = m_programDir + "/Scrivlet.txt";
  if (!m_saveDialog.execute()) {
    return;
  }
  const std::string path = withTextExtension(m_saveDialog.fileName);
  if (fileExists(path)) {
    ShowMessage(fileExistsMessage());
    return;
  }
  BusyCursor busy;
  std::string codeText = m_codeTextArea->text();
  const WipeOnExit wipeCodeText(codeText);
  // The file holds the secret in the clear, so only its owner may read it.
  writeWholeFile(path, codeText, AtomicFileWriter::NewFileMode::OwnerOnly, windowLockWait());
}

// Код: derives the key material from the code text and closes the window on success.
// Our 1251 copy of the code text is wiped as soon as the key is derived; the text
// area's copies are wiped when the window goes.
// The ".zeks" password is kept as well: its keys depend on each file's salt, so
// they are derived when a file is opened or saved.
void CodeWindow::deriveKey() {
  DerivationResult result;
  std::shared_ptr<ZeksCode> zeksCode;
  {
    BusyCursor busy;
    std::string codeText = m_codeTextArea->text();
    const WipeOnExit wipeCodeText(codeText);
    result = deriveKeyDigits(codeText);
    if (result.outcome == Derivation::Derived) {
      zeksCode = std::make_shared<ZeksCode>(codeText, !m_codeTextArea->holdsCharacterBeyond1251());
    }
  }
  if (result.outcome != Derivation::Derived) {
    // A rejected code disables the key that was in force until a later one succeeds.
    m_keys.withdrawKey();
    ShowMessage(sentence(derivationMessage(result.outcome)));
    return;
  }
  m_keys.takeKey(std::move(result.key), std::move(zeksCode));
  accept();
}

} // namespace scrivlet
