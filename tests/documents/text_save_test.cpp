#include "documents/document_test.h"
#include "documents/unprivileged.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"

#include <QLineEdit>
#include <QListWidget>

#include <sys/stat.h>

namespace scrivlet::testing {
namespace {

constexpr char kExists[] = "Файл с таким именем  уже существует. Замените имя файла";

class TextSave : public DocumentTest {
protected:
  std::string lastFileSetting() {
    return IniFile(form().state.SettingsPath, SectionNames::CaseBlind).readString("fon1", "ab9", "<none>");
  }

  void typeIntoDocument(const QString& text) {
    form().Memo1->moveCursor(QTextCursor::End);
    form().Memo1->insertPlainText(text);
  }

  /// Fills the bookmark panel as a document with bookmarks leaves it.
  void fillBookmarkPanel() {
    form().ListBox1->addItem(QStringLiteral("mark"));
    form().Edit1->setText(QStringLiteral("name"));
  }
};

TEST_F(TextSave, SaveAsWritesTheTextAndMakesTheNewNameTheCurrentFile) {
  const std::string opened = document("opened.txt", "first\nsecond");
  openByHandOver(opened);
  typeIntoDocument(QStringLiteral(" край"));
  fillBookmarkPanel();
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  const std::string target = workDir.file("copy.txt");

  dialogs.answerSave(target);
  form().mm16->trigger();

  EXPECT_EQ(readBytes(target), "first\r\nsecond \xEA\xF0\xE0\xE9");
  EXPECT_EQ(readBytes(opened), "first\nsecond");
  const ProgramState& state = form().state;
  EXPECT_EQ(state.CurrentFile, target);
  EXPECT_EQ(lastFileSetting(), target);
  EXPECT_EQ(state.CloseAnswer, CloseReply::None);
  EXPECT_FALSE(state.IsEncrypted);
  EXPECT_FALSE(state.SaveToKnownPath);
  EXPECT_EQ(state.SavePath, opened);
  EXPECT_EQ(shownFileName(), "opened.txt");
  EXPECT_FALSE(form().Memo1->isModified());
  EXPECT_FALSE(form().Label4->isHidden());
  EXPECT_EQ(form().ListBox1->count(), 0);
  EXPECT_TRUE(form().Edit1->text().isEmpty());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSave, NamesGetTxtUnlessTheyEndInExactlyTxt) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  const Case cases[] = {{"plain", "plain.txt"}, {"upper.TXT", "upper.TXT.txt"}, {"lower.txt", "lower.txt"}};
  form().Memo1->setText("text");
  for (const Case& c : cases) {
    dialogs.answerSave(workDir.file(c.chosen));
    form().mm16->trigger();
    EXPECT_EQ(readBytes(workDir.file(c.written)), "text") << c.chosen;
    EXPECT_EQ(form().state.CurrentFile, workDir.file(c.written));
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSave, SaveAsRefusesEveryExistingNameAndChangesNothing) {
  const std::string opened = document("opened.txt", "on disk");
  document("taken.TXT.txt", "other");
  openByHandOver(opened);
  typeIntoDocument(QStringLiteral(" and more"));
  fillBookmarkPanel();
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;

  // The document on screen itself, and a name that exists once ".txt" is appended.
  for (const std::string& chosen : {opened, workDir.file("taken.TXT")}) {
    form().Label4->show();
    dialogs.answerSave(chosen);
    form().mm16->trigger();
    EXPECT_TRUE(form().Label4->isHidden());
  }

  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kExists, kExists}));
  EXPECT_EQ(readBytes(opened), "on disk");
  EXPECT_EQ(readBytes(workDir.file("taken.TXT.txt")), "other");
  EXPECT_TRUE(form().Memo1->isModified());
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_EQ(form().ListBox1->count(), 1);
  EXPECT_EQ(lastFileSetting(), "<none>");
}

TEST_F(TextSave, SaveAfterSaveAsWritesToTheFileLastOpened) {
  const std::string opened = document("a.txt", "old");
  openByHandOver(opened);
  dialogs.answerSave(workDir.file("b"));
  form().mm16->trigger();
  form().Memo1->setText("new");
  form().Memo1->setModified(true);

  form().mm15->trigger();

  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(readBytes(opened), "new");
  EXPECT_EQ(readBytes(workDir.file("b.txt")), "old");
  EXPECT_EQ(form().state.CurrentFile, opened);
  EXPECT_EQ(lastFileSetting(), opened);
  EXPECT_FALSE(form().Memo1->isModified());
  EXPECT_FALSE(form().state.SaveToKnownPath);
}

TEST_F(TextSave, WithNothingOpenedSaveAsksEveryTime) {
  form().Memo1->setText("typed");
  dialogs.answerSave(workDir.file("b"));
  form().mm15->trigger();
  dialogs.answerSave(workDir.file("b"));
  form().mm15->trigger();
  EXPECT_EQ(dialogs.saveQuestions().size(), 2U);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kExists});
  EXPECT_EQ(readBytes(workDir.file("b.txt")), "typed");
}

TEST_F(TextSave, CancelledDialogOnlyHidesTheIndicator) {
  form().Memo1->setText("typed");
  form().Memo1->setModified(true);
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  form().Label4->show();
  dialogs.answerSave(std::nullopt);
  form().mm15->trigger();
  EXPECT_TRUE(form().Label4->isHidden());
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing);
  EXPECT_TRUE(form().Memo1->isModified());
  EXPECT_TRUE(form().state.CurrentFile.empty());
}

TEST_F(TextSave, LineEndsGoBackAsCrLfAndEveryOtherByteUnchanged) {
  std::string everyByte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') {
      everyByte += static_cast<char>(byte);
    }
  }
  struct Case {
    const char* name;
    std::string onDisk;
    std::string savedBack;
  };
  const Case cases[] = {
      {"lf.txt", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"cr.txt", "one\rtwo", "one\r\ntwo"},
      {"bytes.txt", everyByte + "\r\n" + everyByte, everyByte + "\r\n" + everyByte},
      {"empty.txt", "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = document(c.name, c.onDisk);
    openByHandOver(path);
    form().mm15->trigger();
    EXPECT_EQ(readBytes(path), c.savedBack) << c.name;
    EXPECT_EQ(fileSize(path), c.savedBack.size()) << c.name;
  }
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.saveQuestions().empty());
}

TEST_F(TextSave, EmptyTextSavesAnEmptyFile) {
  dialogs.answerSave(workDir.file("nothing"));
  form().mm16->trigger();
  EXPECT_EQ(fileSize(workDir.file("nothing.txt")), std::optional<std::uint64_t>(0));
}

TEST_F(TextSave, FailedWriteLosesNothing) {
  // A writable file in a read-only folder is saved in place (see the write-policy
  // tests); a read-only file stays as it is, whatever its folder allows.
  struct Case {
    const char* what;
    bool folderReadOnly;
  };
  for (const Case c : {Case{"read-only file in a read-only folder", true}, Case{"read-only file", false}}) {
    const std::string folder = workDir.file(c.folderReadOnly ? "shut" : "open");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/doc.txt";
    writeBytes(path, "precious\r\ntext");
    openByHandOver(path);
    typeIntoDocument(QStringLiteral(" edited"));
    form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
    form().state.CurrentFile = workDir.file("elsewhere.txt");
    dialogs.clearMessages();
    {
      UnprivilegedScope unprivileged(workDir.path());
      PermissionChange readOnlyFile(path, 0444);
      PermissionChange readOnlyFolder(folder, c.folderReadOnly ? 0555 : 0755);
      form().mm15->trigger();
    }
    ASSERT_EQ(dialogs.messages().size(), 1U) << c.what;
    EXPECT_EQ(dialogs.messages()[0], "Cannot create file \"" + path + "\". Permission denied") << c.what;
    EXPECT_EQ(readBytes(path), "precious\r\ntext") << c.what;
    EXPECT_TRUE(form().Memo1->isModified()) << c.what;
    EXPECT_TRUE(form().Label4->isHidden()) << c.what;
    EXPECT_FALSE(form().state.SaveToKnownPath) << c.what;
    EXPECT_EQ(form().state.CloseAnswer, CloseReply::SaveBeforeClosing) << c.what;
    EXPECT_EQ(form().state.CurrentFile, workDir.file("elsewhere.txt")) << c.what;
    EXPECT_EQ(lastFileSetting(), "<none>") << c.what;
  }
}

TEST_F(TextSave, ReplacedFileKeepsItsPermissions) {
  const std::string path = document("private.txt", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  openByHandOver(path);
  form().Memo1->setText("new");
  form().mm15->trigger();
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  EXPECT_EQ(readBytes(path), "new");
}

TEST_F(TextSave, UnwritableSettingsStopTheSaveAfterTheText) {
  const std::string path = document("doc.txt", "old");
  const std::string settings = document("Scrivlet.ini", "[fon1]\r\n");
  openByHandOver(path);
  form().Memo1->setText("new");
  form().Memo1->setModified(true);
  form().state.CloseAnswer = CloseReply::SaveBeforeClosing;
  form().state.CurrentFile = workDir.file("elsewhere.txt");
  form().state.IsEncrypted = true;
  {
    UnprivilegedScope unprivileged(workDir.path());
    PermissionChange readOnly(settings, 0444);
    form().mm15->trigger();
  }
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to write to " + settings});
  EXPECT_EQ(readBytes(path), "new");
  EXPECT_FALSE(form().Label4->isHidden());
  EXPECT_FALSE(form().Memo1->isModified());
  EXPECT_EQ(form().state.CloseAnswer, CloseReply::None);
  EXPECT_EQ(form().state.CurrentFile, workDir.file("elsewhere.txt"));
  EXPECT_TRUE(form().state.IsEncrypted);
}

TEST_F(TextSave, PlainSaveNeverWritesOverAnEncryptedDocument) {
  const DerivationResult derived = deriveKeyDigits("a code text of well over thirty characters, 0123456789");
  ASSERT_EQ(derived.outcome, Derivation::Derived);
  const std::string sealed = encryptDocument(derived.key, "the secret text");
  const std::string path = document("a.zek5", sealed);
  form().state.KeyDigits = derived.key;
  form().state.KeyMissing = false;
  form().state.PendingPath = path;
  form().state.OpenPending = true;
  form().mm4Click();
  ASSERT_EQ(shownText(), "the secret text");
  dialogs.answerSave(workDir.file("copy"));
  form().mm16->trigger();
  typeIntoDocument(QStringLiteral(", edited"));

  // Save asks for a name instead of writing to a.zek5; a cancel writes nothing.
  dialogs.answerSave(std::nullopt);
  form().mm15->trigger();
  dialogs.answerSave(workDir.file("copy2"));
  form().mm15->trigger();

  EXPECT_EQ(dialogs.saveQuestions().size(), 3U);
  EXPECT_EQ(readBytes(path), sealed);
  EXPECT_EQ(readBytes(workDir.file("copy2.txt")), "the secret text, edited");
  EXPECT_EQ(form().state.CurrentFile, workDir.file("copy2.txt"));
  EXPECT_FALSE(form().state.SaveToKnownPath);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSave, IndicatorHidesOnClickAndAtTheStartOfTheNextOpenOrSave) {
  form().Memo1->setText("text");
  dialogs.answerSave(workDir.file("saved"));
  form().mm16->trigger();
  ASSERT_FALSE(form().Label4->isHidden());
  typeIntoDocument(QStringLiteral(" more"));
  EXPECT_FALSE(form().Label4->isHidden());
  form().Label4Click();
  EXPECT_TRUE(form().Label4->isHidden());
}

TEST_F(TextSave, DocumentCommandsWaitWhileATransformRuns) {
  const std::string path = document("a.txt", "text");
  openByHandOver(path);
  form().Memo1->setText("changed");
  {
    DocumentBusyScope busy(form());
    form().mm15->trigger();
    form().state.SaveToKnownPath = true;
    form().mm16->trigger();
    openByHandOver(document("b.txt", "other"));
  }
  EXPECT_EQ(readBytes(path), "text");
  EXPECT_FALSE(form().state.SaveToKnownPath);
  EXPECT_EQ(shownText(), "changed");
  EXPECT_TRUE(dialogs.saveQuestions().empty());
}

} // namespace
} // namespace scrivlet::testing
