// Шифрование > Открыть: the round trip with the save, the refusals, and the checks
// made before anything on screen changes.

#include "encryption_window_fixture.h"

#include "encryption/format_constants.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_file_form.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using EncryptedOpenTest = EncryptionWindowTest;

const std::string kNoKey = "Нет кода, откройте окно - Код";
const std::string kNotEncrypted = "Этот файл не зашифрован";
const std::string kWrongCode = "С этим кодом файл не дешифруется";
const std::string kNotText = "ЭТО НЕ ТЕКСТОВЫЙ ФАЙЛ";

TEST_F(EncryptedOpenTest, SavedDocumentOpensAgainWithNameAndReadingPosition) {
  typeLines(textAreaOf(form()), {u"Первая строка"_s, u"вторая"_s, u"третья"_s, u"четвёртая"_s, u"пятая"_s});
  const std::string typed = memoText();
  ASSERT_EQ(typed, cp1251("Первая строка\r\nвторая\r\nтретья\r\nчетвёртая\r\nпятая"));
  enterCode(firstCodeText());
  dialogs.answerSave(workDir.file("doc"), kZek5SaveEntry);
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  const std::string path = workDir.file("doc.zek5");
  ASSERT_EQ(readBytes(path), encryptDocument(firstKey(), typed));
  EXPECT_FALSE(textAreaOf(form())->isModified());

  // The command-line tool writes the same bytes for the same text and code.
  writeBytes(workDir.file("code.txt"), firstCodeText());
  writeBytes(workDir.file("typed.txt"), typed);
  QProcess tool;
  tool.start(QStringLiteral(SCRIVLET_CRYPT_PATH),
             {u"encrypt"_s, u"--code-file"_s, qStringFromPath(workDir.file("code.txt")),
              qStringFromPath(workDir.file("typed.txt")), qStringFromPath(workDir.file("tool.zek5"))});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(readBytes(workDir.file("tool.zek5")), readBytes(path));

  // Leave the document with the caret on line 3 for another one, then come back.
  textAreaOf(form())->putCaretOnLine(3);
  openEncryptedByHandOver(writeEncrypted("other.zek5", "another document", firstKey()));
  ASSERT_EQ(memoText(), "another document");
  EXPECT_EQ(partOf<QLabel>(form(), u"fileNameLabel")->text(), u"other.zek5"_s);

  dialogs.answerOpen(path);
  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
  EXPECT_EQ(memoText(), typed);
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_EQ(form().document().path(), path);
  EXPECT_EQ(form().document().savePath(), path);
  EXPECT_TRUE(form().document().savePath().has_value());
  EXPECT_EQ(partOf<QLabel>(form(), u"fileNameLabel")->text(), u"doc.zek5"_s);
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_EQ(textAreaOf(form())->caretLine(), 3);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  ASSERT_EQ(form().bookmarkPanel().list()->count(), 1);
  EXPECT_EQ(form().bookmarkPanel().list()->item(0)->text(), u"end"_s);
  ASSERT_EQ(dialogs.openQuestions().size(), 1U);
  EXPECT_EQ(dialogs.openQuestions()[0].filter, u"Все зашифрованные файлы (*.zeks *.zek5);;Надёжно зашифрованные "
                                                u"файлы (*.zeks);;Зашифрованные файлы (*.zek5)"_s);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(QGuiApplication::overrideCursor()) << "busy cursor restored";
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(EncryptedOpenTest, TextsOfEveryLengthClassRoundTrip) {
  // Short and long rules; one last block; full blocks and a last block of 1 byte.
  enterCode(secondCodeText());
  for (const std::size_t length : {1U, 99U, 100U, 12288U, 12289U, 24576U, 40000U}) {
    SCOPED_TRACE(length);
    const std::string text = documentText(length);
    textAreaOf(form())->setText(text);
    ASSERT_EQ(memoText(), text);
    const std::string name = "length" + std::to_string(length);
    dialogs.answerSave(workDir.file(name), kZek5SaveEntry);
    partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
    const std::string path = workDir.file(name + ".zek5");
    const std::string file = readBytes(path);
    EXPECT_EQ(file.size(), kHeaderSize + length);
    EXPECT_EQ(file, encryptDocument(secondKey(), text));

    textAreaOf(form())->setText("");
    openEncryptedByHandOver(path);
    EXPECT_EQ(memoText(), text);
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

class EncryptedOpenRefusalTest : public EncryptionWindowTest {
protected:
  void SetUp() override {
    textAreaOf(form())->setText("text on screen\r\nsecond line");
    textAreaOf(form())->putCaretOnLine(1);
    form().document().setPath(workDir.file("screen.txt"));
    form().document().setFormat(form().formats().openedBy(OpenCommand::PlainText));
    partOf<QLabel>(form(), u"fileNameLabel")->setText(u"screen.txt"_s);
    form().bookmarkPanel().list()->addItem(u"mark"_s);
  }

  /// Nothing of the document on screen changed, and its reading position was not
  /// stored.
  void expectScreenUnchanged() {
    EXPECT_EQ(memoText(), "text on screen\r\nsecond line");
    EXPECT_EQ(form().document().path(), workDir.file("screen.txt"));
    EXPECT_FALSE(form().document().savePath().has_value());
    EXPECT_FALSE(form().document().format().isEncrypted());
    EXPECT_TRUE(openAsksForAFile()) << "nothing waits to be opened";
    EXPECT_EQ(partOf<QLabel>(form(), u"fileNameLabel")->text(), u"screen.txt"_s);
    EXPECT_EQ(form().bookmarkPanel().list()->count(), 1);
    EXPECT_FALSE(fileExists(form().programState().bookmarksPath));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
  }
};

TEST_F(EncryptedOpenRefusalTest, WithoutACodeNothingOpensAndThePendingPathIsDropped) {
  const std::string path = writeEncrypted("doc.zek5", "secret", firstKey());
  partOf<QLabel>(form(), u"savedIndicator")->show();
  openEncryptedByHandOver(path);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoKey});
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());

  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger(); // through the menu: no dialog either
  EXPECT_EQ(dialogs.openQuestions().size(), 0U);
  expectScreenUnchanged();

  // The refused path does not wait: with a code in force, the menu asks for a file.
  enterCode(firstCodeText());
  dialogs.answerOpen(std::nullopt);
  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
  EXPECT_EQ(dialogs.openQuestions().size(), 2U) << "one for the plain open, one for this";
  expectScreenUnchanged();
}

TEST_F(EncryptedOpenRefusalTest, FilesThatAreNotDocumentsOfThisCodeAreRefused) {
  enterCode(firstCodeText());
  Header notText = SealHeader(*firstKey(), true);
  notText[16] ^= static_cast<unsigned char>('t' ^ 'd'); // the sealed type now reads "dxt"
  std::string notTextFile(notText.begin(), notText.end());
  notTextFile += "abc";
  const std::string full = encryptDocument(firstKey(), "some text");

  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"plain.txt", "A plain text file, long enough to hold a header.", {kNotEncrypted}},
      {"short.zek5", full.substr(0, 24), {kNotEncrypted}},
      {"other-code.zek5", encryptDocument(secondKey(), "some text"), {kWrongCode}},
      {"not-text.zek5", notTextFile, {kNotText}},
      {"empty.zek5", "", {}},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    dialogs.clearMessages();
    writeBytes(workDir.file(refused.name), refused.bytes);
    dialogs.answerOpen(workDir.file(refused.name));
    partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
    EXPECT_EQ(dialogs.messages(), refused.messages);
    expectScreenUnchanged();
  }

  // A cancelled dialog and a typed name with no file behind it: silence.
  dialogs.clearMessages();
  dialogs.answerOpen(std::nullopt);
  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
  dialogs.answerOpen(workDir.file("typed.zek5"));
  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
  EXPECT_TRUE(dialogs.messages().empty());
  expectScreenUnchanged();

  // Deriving the code the document was saved under opens it.
  enterCode(secondCodeText());
  openEncryptedByHandOver(workDir.file("other-code.zek5"));
  EXPECT_EQ(memoText(), "some text");
}

TEST_F(EncryptedOpenRefusalTest, ABodyBeyondTheTextAreaCapacityIsRefusedBeforeReading) {
  enterCode(firstCodeText());
  const Header header = SealHeader(*firstKey(), false);
  const std::string path = workDir.file("huge.zek5");
  writeBytes(path, std::string(header.begin(), header.end()));
  QFile file(qStringFromPath(path));
  assumeAvailableMemoryForTests(std::uint64_t{16} << 20);
  ASSERT_TRUE(file.resize(static_cast<qint64>(kHeaderSize + documentCapacity() + 1))); // sparse
  openEncryptedByHandOver(path);
  assumeAvailableMemoryForTests(std::nullopt);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Text exceeds memo capacity"});
  expectScreenUnchanged();
}

TEST_F(EncryptedOpenRefusalTest, ATextOfTooManyLinesIsRefusedBeforeItReachesTheScreen) {
  enterCode(firstCodeText());
  // 2 MiB of line breaks: with their index, more than 8 MiB.
  assumeAvailableMemoryForTests(std::uint64_t{16} << 20);
  const std::string path = writeEncrypted("lines.zek5", std::string(std::size_t{2} << 20, '\n'), firstKey());
  openEncryptedByHandOver(path);
  assumeAvailableMemoryForTests(std::nullopt);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Text exceeds memo capacity"});
  EXPECT_EQ(memoText(), "text on screen\r\nsecond line");
  EXPECT_EQ(form().document().path(), workDir.file("screen.txt"));
  EXPECT_FALSE(form().document().format().isEncrypted());
  EXPECT_EQ(partOf<QLabel>(form(), u"fileNameLabel")->text(), u"screen.txt"_s);
  EXPECT_FALSE(form().isDocumentBusy());
}

TEST_F(EncryptedOpenRefusalTest, AFileThatCannotBeReadGivesTheStandardErrorReport) {
  enterCode(firstCodeText());
  ASSERT_TRUE(QDir().mkdir(qStringFromPath(workDir.file("folder.zek5"))));
  openEncryptedByHandOver(workDir.file("folder.zek5"));
  ASSERT_EQ(dialogs.messages().size(), 1U);
  EXPECT_EQ(dialogs.messages()[0].rfind("Cannot open file \"" + workDir.path() + "/folder.zek5\".", 0), 0U)
      << dialogs.messages()[0];
  expectScreenUnchanged();
}

} // namespace
} // namespace scrivlet::testing
