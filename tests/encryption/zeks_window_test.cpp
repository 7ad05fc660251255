// Sealed ".zeks" documents through the main window: saved by Шифрование > Сохранить
// как in the format it offers first, opened again every way an encrypted document
// opens, with the key derived while the window goes on answering, and refused with
// the document on screen left as it was.

#include "documents/document_formats.h"
#include "encryption/messages.h"
#include "encryption/zeks_header.h"
#include "platform/document_text.h"

#include "encryption_window_fixture.h"
#include "zeks_test_support.h"

#include <QLabel>
#include <QTimer>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

const std::string kWrongCode = "С этим кодом файл не дешифруется";

class ZeksWindowTest : public EncryptionWindowTest {
protected:
  const DocumentFormat& zeksFormat() { return *form().formats().claimingName("a.zeks", NameCase::Exact); }

  static bool isSealed(const std::string& bytes) { return startsWithZeksMagic(bytesOf(bytes)); }

  QString shownEncoding() {
    const auto* label = partOf<QLabel>(form(), u"encodingLabel");
    return label->isHidden() ? QString() : label->text();
  }
};

TEST_F(ZeksWindowTest, NewEncryptedDocumentsAreSealedAndOpenAgainEveryWay) {
  enterCode(firstCodeText());
  typeLines(textAreaOf(form()), {u"Первая строка"_s, u"вторая"_s});
  const std::string typed = memoText();

  // Save As offers the sealed format first, and it is chosen.
  dialogs.answerSave(workDir.file("doc"));
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::Written);
  ASSERT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(dialogs.saveQuestions()[0].selectedFilter, u"Надёжно зашифрованные файлы (*.zeks)"_s);
  const std::string path = workDir.file("doc.zeks");
  const std::string sealed = readBytes(path);
  EXPECT_TRUE(isSealed(sealed));
  EXPECT_EQ(readZeksFile(sealed, firstCodeText()).released, typed) << "the file holds the text under the code";
  EXPECT_EQ(&form().document().format(), &zeksFormat());
  EXPECT_FALSE(textAreaOf(form())->isModified());

  // A new code, the same words: the open derives the file's key while the window
  // goes on answering.
  enterCode(firstCodeText());
  openEncryptedByHandOver(writeEncrypted("other.zek5", "another document", firstKey()));
  ASSERT_EQ(memoText(), "another document");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  dialogs.answerOpen(path);
  partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
  ticker.stop();
  EXPECT_EQ(memoText(), typed);
  EXPECT_GT(ticks, 5) << "the window answered while the key was derived";
  EXPECT_EQ(form().document().path(), path);
  EXPECT_EQ(form().document().savePath(), path);
  EXPECT_EQ(&form().document().format(), &zeksFormat());

  // Save writes the sealed format back, under the key the open derived.
  typeText(textAreaOf(form()), u"!"_s);
  const std::string edited = memoText();
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  const std::string resealed = readBytes(path);
  EXPECT_TRUE(isSealed(resealed));
  EXPECT_EQ(resealed.substr(zeks::offset::kSalt, zeks::kSaltSize), sealed.substr(zeks::offset::kSalt, zeks::kSaltSize));

  // A drop and the last-file command hand the path over, as the command line does.
  openEncryptedByHandOver(workDir.file("other.zek5"));
  openEncryptedByHandOver(path);
  EXPECT_EQ(memoText(), edited);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ZeksWindowTest, DocumentsFromZek5SaveBackToZek5UnlessTheUserPicksTheSealedFormat) {
  enterCode(firstCodeText());
  const std::string old = writeEncrypted("old.zek5", "old words", firstKey());
  openEncryptedByHandOver(old);
  typeText(textAreaOf(form()), u"new "_s);
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  EXPECT_EQ(readBytes(old), encryptDocument(firstKey(), cp1251("new old words")));

  // Save As shows the document's own format chosen; the user picks the sealed one.
  dialogs.answerSave(workDir.file("copy"), 1);
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  ASSERT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(dialogs.saveQuestions()[0].selectedFilter, u"Зашифрованные файлы (*.zek5)"_s);
  EXPECT_TRUE(isSealed(readBytes(workDir.file("copy.zeks"))));
  EXPECT_EQ(&form().document().format(), &zeksFormat());
}

TEST_F(ZeksWindowTest, ACodeWithCharactersBeyond1251SealsNothingButStillWritesZek5) {
  withCodeWindow([](CodeWindow& window) {
    window.m_codeTextArea->insertText(QString::fromStdString(std::string(kZeksCodeText)) + u" 中文"_s);
    QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
  });
  ASSERT_TRUE(form().keys().hasKey());
  textAreaOf(form())->setText("a document");
  dialogs.answerSave(workDir.file("doc"));
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::NothingWritten);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{std::string(kCodeBeyond1251Message)});
  EXPECT_EQ(filesInWorkDir(), QStringList{});

  dialogs.answerSave(workDir.file("doc"), kZek5SaveEntry);
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::Written);
  EXPECT_EQ(filesInWorkDir(), QStringList{u"doc.zek5"_s});
}

TEST_F(ZeksWindowTest, RefusedFilesLeaveTheDocumentOnScreenAsItWas) {
  enterCode(std::string(kZeksCodeText));
  // Chunks of 1000 bytes, each with its length before it and 17 bytes of tag after.
  const std::string good = zeksFileOf(sampleText(3000), 1000);
  std::string flipped = good;
  flipped[flipped.size() - 30] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"a body bit flipped", flipped, zeksReadMessage({ZeksRead::DamagedChunk, 3, zeks::kHeaderSize + 2 * (zeks::kChunkLengthSize + 1000 + 17)})},
      {"cut", good.substr(0, good.size() - 5), zeksReadMessage({ZeksRead::CutFile})},
      {"a damaged header", "ZEKS\r\n\x1a\n" + std::string(200, 'x'), zeksReadMessage({ZeksRead::DamagedHeader})},
  };
  textAreaOf(form())->setText("on screen");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clearMessages();
    writeBytes(workDir.file("doc.zeks"), c.bytes);
    openEncryptedByHandOver(workDir.file("doc.zeks"));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(memoText(), "on screen");
    EXPECT_TRUE(form().document().path().empty());
  }

  // Under another code the file is told apart from a damaged one.
  dialogs.clearMessages();
  writeBytes(workDir.file("doc.zeks"), good);
  enterCode(secondCodeText());
  openEncryptedByHandOver(workDir.file("doc.zeks"));
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kWrongCode});
  EXPECT_EQ(memoText(), "on screen");
}

TEST_F(ZeksWindowTest, TheTextShowsInTheEncodingTheFileStatesAndPlainSavesNeverWriteOverIt) {
  enterCode(std::string(kZeksCodeText));
  const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2"; // "Привет, мир" in KOI8-R
  const std::string path = workDir.file("koi8.zeks");
  const std::string sealed = zeksFileOf(koi8, 1000, 1000, TextEncoding::Koi8R);
  writeBytes(path, sealed);
  openEncryptedByHandOver(path);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Привет, мир"_s);
  EXPECT_EQ(shownEncoding(), encodingCaption(TextEncoding::Koi8R));

  // Файл > Сохранить asks for a name instead of writing the text over the file.
  typeText(textAreaOf(form()), u"!"_s);
  dialogs.answerSave(std::nullopt);
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(readBytes(path), sealed);
}

} // namespace
} // namespace scrivlet::testing
