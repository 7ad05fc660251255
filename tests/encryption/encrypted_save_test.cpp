// Шифрование > Сохранить and Сохранить как: the known-path hand-over, the dialog's
// name rule, the refusals, and a failed write that leaves the old file alone.

#include "encryption_window_fixture.h"

#include "platform/file_names.h"
#include "platform/qt_text.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <csignal>
#include <sys/resource.h>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using EncryptedSaveTest = EncryptionWindowTest;

const std::string kNoKey = "Нет кода, откройте окно - Код";
const std::string kFileExists = "Файл с таким именем  уже существует. Замените имя файла";

TEST_F(EncryptedSaveTest, WithoutACodeNothingIsWrittenAndTheKnownPathRequestIsDropped) {
  textAreaOf(form())->setText("text");
  form().document().setSavePath(workDir.file("opened.txt"));
  partOf<QLabel>(form(), u"savedIndicator")->show();
  EXPECT_EQ(form().saveEncryptedFile(), SaveResult::NothingWritten);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoKey});
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_TRUE(filesInWorkDir().isEmpty());

  // The next Save As asks for a name.
  enterCode(firstCodeText());
  dialogs.answerSave(std::nullopt);
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(filesInWorkDir().isEmpty());
}

TEST_F(EncryptedSaveTest, EmptyTextOrCancelledDialogWritesNothing) {
  enterCode(firstCodeText());
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::NothingWritten); // empty text: no dialog, no message
  EXPECT_TRUE(dialogs.saveQuestions().empty());

  textAreaOf(form())->setText("text");
  textAreaOf(form())->setModified(true);
  form().bookmarkPanel().list()->addItem(u"mark"_s);
  dialogs.answerSave(std::nullopt);
  // Nothing opened yet: Save asks like Save As.
  EXPECT_EQ(form().saveEncryptedFile(), SaveResult::NothingWritten);
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(filesInWorkDir().isEmpty());
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_FALSE(form().document().format().isEncrypted());
  EXPECT_TRUE(form().document().path().empty());
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 1);
}

TEST_F(EncryptedSaveTest, TheDialogAlwaysAppendsZek5AndNeverReplacesAFile) {
  enterCode(firstCodeText());
  const std::string text = "a document";
  textAreaOf(form())->setText(text);
  textAreaOf(form())->setModified(true);
  form().bookmarkPanel().list()->addItem(u"mark"_s);
  form().bookmarkPanel().nameField()->setText(u"name"_s);

  // The typed name doc gives doc.zek5; the new name empties the bookmark panel.
  dialogs.answerSave(workDir.file("doc"), kZek5SaveEntry);
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::Written);
  EXPECT_EQ(readBytes(workDir.file("doc.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(dialogs.saveQuestions()[0].filter,
            u"Надёжно зашифрованные файлы (*.zeks);;Зашифрованные файлы (*.zek5)"_s);
  EXPECT_EQ(dialogs.saveQuestions()[0].fileName, QString());
  EXPECT_EQ(form().document().path(), workDir.file("doc.zek5"));
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_FALSE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_TRUE(form().bookmarkPanel().nameField()->text().isEmpty());
  EXPECT_FALSE(form().document().savePath().has_value()) << "only the open commands set the save path";

  // Choosing the existing doc.zek5 gives doc.zek5.zek5, written since it is new.
  dialogs.answerSave(workDir.file("doc.zek5"));
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  EXPECT_EQ(readBytes(workDir.file("doc.zek5.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(form().saveDialog().fileName, workDir.file("doc.zek5.zek5"));
  EXPECT_TRUE(dialogs.messages().empty());

  // Choosing doc.zek5 again: doc.zek5.zek5 exists now, so it is refused.
  textAreaOf(form())->setText("changed");
  textAreaOf(form())->setModified(true);
  form().bookmarkPanel().list()->addItem(u"mark"_s);
  form().bookmarkPanel().nameField()->setText(u"name"_s);
  dialogs.answerSave(workDir.file("doc.zek5"));
  EXPECT_EQ(form().saveEncryptedFileAs(), SaveResult::NothingWritten);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kFileExists});
  EXPECT_EQ(readBytes(workDir.file("doc.zek5.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(form().saveDialog().fileName, workDir.file("doc.zek5.zek5"));
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 1);
  EXPECT_EQ(form().bookmarkPanel().nameField()->text(), u"name"_s);
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_EQ(filesInWorkDir(), (QStringList{u"doc.zek5"_s, u"doc.zek5.zek5"_s}));
}

TEST_F(EncryptedSaveTest, SaveWritesToTheDocumentLastOpenedWithoutADialog) {
  // A document opened from a plain text file: Save writes its encrypted form into
  // that same file, under its existing name.
  const std::string plainPath = workDir.file("notes.txt");
  writeBytes(plainPath, "plain notes\r\nsecond line");
  dialogs.answerOpen(plainPath);
  partOf<QAction>(form(), u"openTextFileAction")->trigger();
  ASSERT_EQ(memoText(), "plain notes\r\nsecond line");
  ASSERT_TRUE(form().document().savePath().has_value());
  enterCode(firstCodeText());
  // Written as ".zek5", so that the bytes can be compared with that writer's.
  form().document().setFormat(zek5FormatOf(form()));

  typeText(textAreaOf(form()), u"!"_s);
  const std::string text = memoText();
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  EXPECT_EQ(readBytes(plainPath), encryptDocument(firstKey(), text));
  EXPECT_TRUE(dialogs.saveQuestions().empty());
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_EQ(form().document().path(), plainPath);

  // Save As to a new name leaves the save path: Save writes to the older path again.
  dialogs.answerSave(workDir.file("copy"), kZek5SaveEntry);
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  EXPECT_EQ(form().document().path(), workDir.file("copy.zek5"));
  textAreaOf(form())->setText("third version");
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  EXPECT_EQ(readBytes(plainPath), encryptDocument(firstKey(), "third version"));
  EXPECT_EQ(readBytes(workDir.file("copy.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(saveAsAsksForAName());
}

/// Limits the size of files this process writes, so a write fails part-way as on a
/// full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_formerHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_former);
    rlimit limit = m_former;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_former);
    std::signal(SIGXFSZ, m_formerHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit m_former{};
  void (*m_formerHandler)(int) = nullptr;
};

TEST_F(EncryptedSaveTest, AFailedWriteLeavesTheOldFileWhole) {
  enterCode(firstCodeText());
  const std::string path = workDir.file("doc.zek5");
  const std::string oldFile = encryptDocument(firstKey(), "the old document");
  writeBytes(path, oldFile);
  form().document().setSavePath(path);
  form().document().setPath(path);
  textAreaOf(form())->setText(std::string(100000, 'n'));
  textAreaOf(form())->setModified(true);
  {
    const FileSizeLimit limit(50000);
    partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  }
  ASSERT_EQ(dialogs.messages().size(), 1U);
  EXPECT_EQ(dialogs.messages()[0].rfind("Cannot write file \"" + path + "\".", 0), 0U) << dialogs.messages()[0];
  EXPECT_EQ(readBytes(path), oldFile);
  EXPECT_EQ(filesInWorkDir(), QStringList{u"doc.zek5"_s}) << "no temporary file left behind";
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_FALSE(form().document().format().isEncrypted());
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_FALSE(QGuiApplication::overrideCursor());
  // Called directly, the failed save ends in its error, never in a written result.
  {
    const FileSizeLimit limit(50000);
    EXPECT_THROW(static_cast<void>(form().saveEncryptedFile()), std::exception);
  }
  EXPECT_EQ(readBytes(path), oldFile);
}

} // namespace
} // namespace scrivlet::testing
