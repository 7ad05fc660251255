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

/// The names in the working folder, for checking that nothing else was written.
QStringList filesInWorkDir(const TempWorkDir& workDir) {
  return QDir(qStringFromPath(workDir.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(EncryptedSaveTest, WithoutACodeNothingIsWrittenAndTheKnownPathRequestIsDropped) {
  form().Memo1->setText("text");
  form().state.SavePath = workDir.file("opened.txt");
  form().state.HasSavePath = true;
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  form().Label4->show();
  form().mm5->trigger();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoKey});
  EXPECT_FALSE(form().state.SaveToKnownPath);
  EXPECT_TRUE(form().Label4->isHidden());
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_TRUE(filesInWorkDir(workDir).isEmpty());

  // The next Save As asks for a name.
  enterCode(firstCodeText());
  dialogs.answerSave(std::nullopt);
  form().mm6->trigger();
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(filesInWorkDir(workDir).isEmpty());
}

TEST_F(EncryptedSaveTest, EmptyTextOrCancelledDialogWritesNothing) {
  enterCode(firstCodeText());
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  form().mm6->trigger(); // empty text: no dialog, no message
  EXPECT_TRUE(dialogs.saveQuestions().empty());

  form().Memo1->setText("text");
  form().Memo1->setModified(true);
  form().ListBox1->addItem(u"mark"_s);
  dialogs.answerSave(std::nullopt);
  form().mm5->trigger(); // nothing opened yet: Save asks like Save As
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(filesInWorkDir(workDir).isEmpty());
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_TRUE(form().Memo1->isModified());
  EXPECT_FALSE(form().state.IsEncrypted);
  EXPECT_TRUE(form().state.CurrentFile.empty());
  EXPECT_EQ(form().ListBox1->count(), 1);
}

TEST_F(EncryptedSaveTest, TheDialogAlwaysAppendsZek5AndNeverReplacesAFile) {
  enterCode(firstCodeText());
  const std::string text = "a document";
  form().Memo1->setText(text);
  form().Memo1->setModified(true);
  form().ListBox1->addItem(u"mark"_s);
  form().Edit1->setText(u"name"_s);
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;

  // The typed name doc gives doc.zek5; the new name empties the bookmark panel.
  dialogs.answerSave(workDir.file("doc"));
  form().mm6->trigger();
  EXPECT_EQ(readBytes(workDir.file("doc.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(dialogs.saveQuestions()[0].filter, u"Зашифрованные файлы (*.zek5)"_s);
  EXPECT_EQ(dialogs.saveQuestions()[0].fileName, QString());
  EXPECT_EQ(form().state.CurrentFile, workDir.file("doc.zek5"));
  EXPECT_TRUE(form().state.IsEncrypted);
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::None);
  EXPECT_FALSE(form().Memo1->isModified());
  EXPECT_FALSE(form().Label4->isHidden());
  EXPECT_EQ(form().ListBox1->count(), 0);
  EXPECT_TRUE(form().Edit1->text().isEmpty());
  EXPECT_FALSE(form().state.HasSavePath) << "only the open commands set the save path";

  // Choosing the existing doc.zek5 gives doc.zek5.zek5, written since it is new.
  dialogs.answerSave(workDir.file("doc.zek5"));
  form().mm6->trigger();
  EXPECT_EQ(readBytes(workDir.file("doc.zek5.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(form().SaveDialog1.fileName, workDir.file("doc.zek5.zek5"));
  EXPECT_TRUE(dialogs.messages().empty());

  // Choosing doc.zek5 again: doc.zek5.zek5 exists now, so it is refused.
  form().Memo1->setText("changed");
  form().Memo1->setModified(true);
  form().ListBox1->addItem(u"mark"_s);
  form().Edit1->setText(u"name"_s);
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  dialogs.answerSave(workDir.file("doc.zek5"));
  form().mm6->trigger();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kFileExists});
  EXPECT_EQ(readBytes(workDir.file("doc.zek5.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(form().SaveDialog1.fileName, workDir.file("doc.zek5.zek5"));
  EXPECT_EQ(form().ListBox1->count(), 1);
  EXPECT_EQ(form().Edit1->text(), u"name"_s);
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_TRUE(form().Memo1->isModified());
  EXPECT_TRUE(form().Label4->isHidden());
  EXPECT_EQ(filesInWorkDir(workDir), (QStringList{u"doc.zek5"_s, u"doc.zek5.zek5"_s}));
}

TEST_F(EncryptedSaveTest, SaveWritesToTheDocumentLastOpenedWithoutADialog) {
  // A document opened from a plain text file: Save writes its encrypted form into
  // that same file, under its existing name.
  const std::string plainPath = workDir.file("notes.txt");
  writeBytes(plainPath, "plain notes\r\nsecond line");
  dialogs.answerOpen(plainPath);
  form().mm14->trigger();
  ASSERT_EQ(memoText(), "plain notes\r\nsecond line");
  ASSERT_TRUE(form().state.HasSavePath);
  enterCode(firstCodeText());

  typeText(form().Memo1, u"!"_s);
  const std::string text = memoText();
  form().mm5->trigger();
  EXPECT_EQ(readBytes(plainPath), encryptDocument(firstKey(), text));
  EXPECT_TRUE(dialogs.saveQuestions().empty());
  EXPECT_FALSE(form().state.SaveToKnownPath);
  EXPECT_TRUE(form().state.IsEncrypted);
  EXPECT_EQ(form().state.CurrentFile, plainPath);

  // Save As to a new name leaves the save path: Save writes to the older path again.
  dialogs.answerSave(workDir.file("copy"));
  form().mm6->trigger();
  EXPECT_EQ(form().state.CurrentFile, workDir.file("copy.zek5"));
  form().Memo1->setText("third version");
  form().mm5->trigger();
  EXPECT_EQ(readBytes(plainPath), encryptDocument(firstKey(), "third version"));
  EXPECT_EQ(readBytes(workDir.file("copy.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.messages().empty());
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
  form().state.SavePath = path;
  form().state.HasSavePath = true;
  form().state.CurrentFile = path;
  form().Memo1->setText(std::string(100000, 'n'));
  form().Memo1->setModified(true);
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  {
    const FileSizeLimit limit(50000);
    form().mm5->trigger();
  }
  ASSERT_EQ(dialogs.messages().size(), 1U);
  EXPECT_EQ(dialogs.messages()[0].rfind("Cannot write file \"" + path + "\".", 0), 0U) << dialogs.messages()[0];
  EXPECT_EQ(readBytes(path), oldFile);
  EXPECT_EQ(filesInWorkDir(workDir), QStringList{u"doc.zek5"_s}) << "no temporary file left behind";
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_TRUE(form().Memo1->isModified());
  EXPECT_FALSE(form().state.IsEncrypted);
  EXPECT_TRUE(form().Label4->isHidden());
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_FALSE(QGuiApplication::overrideCursor());
}

} // namespace
} // namespace scrivlet::testing
