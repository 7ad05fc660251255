// A file named on the command line: opened after the settings are loaded through the
// same open commands as a drop, ".zek5" in any case by the encrypted open (with the
// code window first when no code is in force), anything else by the plain open; a
// file that cannot be opened is reported once and changes nothing.

#include "documents/unprivileged.h"
#include "encryption/encryption_window_fixture.h"
#include "platform/qt_text.h"

#include <QDir>
#include <QLabel>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// The refusal an encrypted open gives when no key is in force. It is compared whole, so it must
// match the program's wording exactly.
const std::string kNoCode = "Нет кода, откройте окно - Код";

class FileNamedAtStart : public EncryptionWindowTest {
protected:
  /// What the window shows of the document on screen.
  struct Shown {
    // Windows-1251 bytes, as the text area gives them: the tests compare this with cp1251(...),
    // one byte to a Russian letter.
    std::string text;
    std::string currentFile;
    QString label;
    bool encrypted;
    bool modified;
  };
  Shown shown() {
    MainWindow& f = form();
    // Read afresh from the present window at each call. The values go in by position and must keep
    // the order of the fields: the two flags at the end would swap without an error.
    return {textAreaOf(f)->text(), f.document().path(), partOf<QLabel>(f, u"fileNameLabel")->text(), f.document().format().isEncrypted(), textAreaOf(f)->isModified()};
  }

  void expectNothingOpened() {
    const Shown now = shown();
    EXPECT_EQ(now.text, "");
    EXPECT_EQ(now.currentFile, "");
    EXPECT_EQ(now.label, QString());
    EXPECT_FALSE(now.modified);
  }
};

TEST_F(FileNamedAtStart, AnyFileButZek5OpensAsPlainText) {
  struct Case {
    const char* name;      ///< created in the working folder
    // Empty means the full path is passed instead. The relative names rely on being resolved
    // against the working folder, and must still come out as the full path.
    QString named;         ///< as given on the command line
  };
  // Only the last ending counts: archive.zek5.txt holds .zek5 in the middle and must still open as
  // plain text, like a name with no ending at all.
  const Case cases[] = {
      {"doc.txt", u"doc.txt"_s},
      {"DOC.TXT", u"./DOC.TXT"_s},
      {"заметки.md", {}}, // by full path
      {"README", {}},
      {"archive.zek5.txt", {}},
  };
  const std::string text = cp1251("Первая строка\r\nВторая строка");
  for (const Case& c : cases) {
    const std::string path = workDir.file(c.name);
    writeBytes(path, text);
    startProgram();
    form().openFileNamedAtStart(c.named.isEmpty() ? qStringFromPath(path) : c.named);
    const Shown now = shown();
    EXPECT_EQ(now.text, text) << c.name;
    EXPECT_EQ(now.currentFile, path) << c.name << ": the full path names the document";
    EXPECT_EQ(now.label, qStringFromPath(c.name)) << c.name;
    EXPECT_FALSE(now.encrypted) << c.name;
    EXPECT_FALSE(now.modified) << c.name;
    EXPECT_EQ(form().document().savePath(), path) << c.name;
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(dialogs.modalCount(), 0) << c.name;
  }
}

TEST_F(FileNamedAtStart, OpensAtItsReadingPositionAfterTheSettingsAreLoaded) {
  const std::string path = workDir.file("long.txt");
  std::string text;
  for (int line = 0; line < 50; ++line) {
    text += "line " + std::to_string(line) + "\r\n";
  }
  writeBytes(path, text);
  // Both ini files are in place before startProgram(). The section is named by the document's full
  // path, and end is the line the caret returns to.
  writeBytes(workDir.file("Bookmarks.ini"), "[" + path + "]\r\nend=30\r\n");
  writeBytes(workDir.file("Scrivlet.ini"), "[fon1]\r\nred=1\r\n");
  startProgram();
  form().openFileNamedAtStart(qStringFromPath(path));
  EXPECT_EQ(textAreaOf(form())->caretLine(), 30);
  EXPECT_TRUE(textAreaOf(form())->isReadOnly()) << "the settings were loaded first";
  EXPECT_EQ(textAreaOf(form())->text(), text);
}

TEST_F(FileNamedAtStart, EncryptedWithACodeInForceOpensAtOnce) {
  // In Windows-1251 this is 59 + 44 = 103 bytes, just over the hundred below which the rules for
  // short documents apply; dropping a word would test another path.
  const std::string text = cp1251("Тайный текст документа, довольно длинный, больше ста байт: "
                                  "иначе действуют правила короткого документа.");
  for (const char* name : {"secret.zek5", "SECRET.ZEK5", "Secret.Zek5"}) {
    const std::string path = writeEncrypted(name, text, firstKey());
    startProgram();
    enterCode(firstCodeText());
    ASSERT_TRUE(form().keys().hasKey());
    // Entering the code may itself have opened windows, so the open is judged by the count from
    // here on, not by zero.
    const int windowsShown = dialogs.modalCount();
    form().openFileNamedAtStart(qStringFromPath(path));
    const Shown now = shown();
    EXPECT_EQ(now.text, text) << name;
    EXPECT_EQ(now.currentFile, path) << name;
    EXPECT_TRUE(now.encrypted) << name;
    EXPECT_FALSE(now.modified) << name;
    EXPECT_EQ(dialogs.modalCount(), windowsShown) << name << ": no code window while a code is in force";
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{}) << name;
  }
}

TEST_F(FileNamedAtStart, EncryptedBeforeAnyCodeShowsTheCodeWindowFirst) {
  const std::string text = cp1251("Тайный текст документа, довольно длинный, больше ста байт: "
                                  "иначе действуют правила короткого документа.");
  const std::string path = writeEncrypted("secret.ZEK5", text, firstKey());

  // The user derives the key there: the window closes and the file opens.
  startProgram();
  // The answer is set before the open, because a modal window holds openFileNamedAtStart() until
  // it closes. The cast to a reference throws if some other dialog appears.
  dialogs.answerModal([](QDialog& dialog) {
    auto& window = dynamic_cast<CodeWindow&>(dialog);
    window.m_codeTextArea->setText(firstCodeText());
    QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
  });
  form().openFileNamedAtStart(qStringFromPath(path));
  EXPECT_EQ(dialogs.modalCount(), 1);
  EXPECT_EQ(shown().text, text);
  EXPECT_EQ(shown().currentFile, path);
  EXPECT_TRUE(shown().encrypted);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});

  // The user closes it without a key: the usual refusal, the window stays empty.
  startProgram();
  dialogs.answerModal([](QDialog& dialog) { dialog.reject(); });
  form().openFileNamedAtStart(qStringFromPath(path));
  // The counter runs on across startProgram(): one window from the first half and one from this.
  EXPECT_EQ(dialogs.modalCount(), 2);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoCode});
  EXPECT_FALSE(form().keys().hasKey());
  // The refused name is not kept waiting: the next open command asks the user for a file again.
  EXPECT_TRUE(openAsksForAFile());
  expectNothingOpened();
}

TEST_F(FileNamedAtStart, AFileThatCannotBeOpenedIsReportedOnceAndChangesNothing) {
  const std::string folder = workDir.file("папка");
  ASSERT_TRUE(QDir().mkdir(qStringFromPath(folder)));
  const std::string unreadable = workDir.file("closed.txt");
  writeBytes(unreadable, "text");
  const std::string unreadableEncrypted = workDir.file("closed.zek5");
  writeBytes(unreadableEncrypted, "text");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {workDir.file("missing.txt"), "No such file or directory"},
      {workDir.file("missing.zek5"), "No such file or directory"},
      {folder, "Is a directory"},
      {unreadable, "Permission denied"},
      {unreadableEncrypted, "Permission denied"},
  };
  // Permission bits do not hold root back, so without this scope the two closed files could be
  // read when the tests run as root. Declared first, it ends last, after both permission objects.
  const UnprivilegedScope user(workDir.path());
  const PermissionChange closed(unreadable, 0);
  const PermissionChange closedEncrypted(unreadableEncrypted, 0);
  for (const Case& c : cases) {
    startProgram();
    dialogs.clearMessages();
    form().openFileNamedAtStart(qStringFromPath(c.path));
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"Cannot open file \"" + utf8FromCp1251(c.path) + "\". " + c.reason});
    EXPECT_EQ(dialogs.modalCount(), 0) << c.path << ": no code window for a file that cannot be opened";
    expectNothingOpened();
    EXPECT_TRUE(openAsksForAFile());
    // No document was left and none was opened, so no reading position may be stored, not even as
    // a new file.
    EXPECT_FALSE(QFile::exists(qStringFromPath(workDir.file("Bookmarks.ini"))));
  }

  // A name Windows-1251 cannot hold is refused, never opened under a mangled name.
  startProgram();
  dialogs.clearMessages();
  form().openFileNamedAtStart(u"文件.txt"_s);
  EXPECT_EQ(dialogs.messages().size(), 1U);
  EXPECT_EQ(dialogs.modalCount(), 0);
  expectNothingOpened();
}

} // namespace
} // namespace scrivlet::testing
