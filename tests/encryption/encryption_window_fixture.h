#pragma once

// The main window with helpers for the encrypted commands: entering a code through
// the code window, writing encrypted files as the core writes them, and handing a
// known path to the encrypted open.

#include "encryption/code_window.h"
#include "encryption/document_crypt.h"
#include "encryption/test_keys.h"
#include "platform/code_page.h"
#include "platform/guard.h"
#include "platform/panel_button.h"
#include "support/main_window_fixture.h"

#include <QDialog>
#include <QTest>

#include <functional>
#include <string>

namespace scrivlet::testing {

/// A 1251 string from UTF-8 source text.
inline std::string cp1251(std::string_view utf8) {
  return cp1251FromUtf8(utf8);
}

/// Document text without lone CR or LF (the text area would turn them into CR LF)
/// or NUL, crossing every other byte value, lines of 70 bytes.
inline std::string documentText(std::size_t length) {
  std::string text = patternedText(length, 3);
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' || byte == '\n' || byte == 0) {
      text[i] = 'x';
    }
    if (i % 70 == 69 && i + 1 < length) {
      text[i] = '\r';
      text[i + 1] = '\n';
      ++i;
    }
  }
  return text;
}

class EncryptionWindowTest : public MainWindowTest {
protected:
  /// Derives a key the way the user does: Шифрование > Код, the code typed into
  /// the code window's memo, then a click on "Код".
  void enterCode(const std::string& codeText) {
    dialogs.answerModal([&codeText](QDialog& dialog) {
      auto& window = dynamic_cast<CodeWindow&>(dialog);
      window.m_codeTextArea->setText(codeText);
      QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
    });
    partOf<QAction>(form(), u"showCodeWindowAction")->trigger();
  }

  /// Runs the code window, lets act work in it, and returns once it has closed.
  void withCodeWindow(const std::function<void(CodeWindow&)>& act) {
    dialogs.answerModal([act](QDialog& dialog) { act(dynamic_cast<CodeWindow&>(dialog)); });
    partOf<QAction>(form(), u"showCodeWindowAction")->trigger();
  }

  /// Writes the file the core's whole-document encryption gives for text.
  std::string writeEncrypted(const std::string& name, const std::string& text,
                             const std::shared_ptr<const KeyMaterial>& key) {
    const std::string path = workDir.file(name);
    writeBytes(path, encryptDocument(key, text));
    return path;
  }

  /// Opens a known path as the drop handler and the last-file command do, from an
  /// entry of the event loop, so an error shows as the standard error report.
  void openEncryptedByHandOver(const std::string& path) {
    runGuarded([this, &path] { form().openEncryptedFile(path); });
  }

  /// Types lines into the text area, each followed by Enter but the last.
  static void typeLines(QWidget* widget, const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        QTest::keyClick(widget, Qt::Key_Return);
      }
      typeText(widget, lines[i]);
    }
  }

  std::string memoText() { return textAreaOf(form())->text(); }
};

} // namespace scrivlet::testing
