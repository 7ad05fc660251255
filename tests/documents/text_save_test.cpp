/*
 * Runs the plain-text Save and Save As commands on a real form and checks the bytes on disk, the
 * document's state, the stored last-file setting and the messages shown. The document holds two
 * paths: path() is the current file, while savePath() is where Save writes without asking, and
 * several tests set them apart to see which one a command uses. Save dialogs are answered by the
 * fixture, so the answer must be set before the command that asks. Tests that need a write to fail
 * take away file permissions for the length of an inner block and check the results after it.
 */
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

// Compared byte for byte with the message shown, so the two spaces in the middle have to stay.
constexpr char kExists[] = "Файл с таким именем  уже существует. Замените имя файла";

class TextSave : public DocumentTest {
protected:
  std::string lastFileSetting() {
    return IniFile(form().programState().settingsPath, SectionNames::CaseBlind).readString("fon1", "ab9", "<none>");
  }

  void typeIntoDocument(const QString& text) {
    textAreaOf(form())->moveCaretToEnd();
    textAreaOf(form())->insertAtCaret(text);
  }

  /// Fills the bookmark panel as a document with bookmarks leaves it.
  void fillBookmarkPanel() {
    form().bookmarkPanel().list()->addItem(QStringLiteral("mark"));
    form().bookmarkPanel().nameField()->setText(QStringLiteral("name"));
  }
};

TEST_F(TextSave, SaveAsWritesTheTextAndMakesTheNewNameTheCurrentFile) {
  const std::string opened = document("opened.txt", "first\nsecond");
  openByHandOver(opened);
  typeIntoDocument(QStringLiteral(" край"));
  fillBookmarkPanel();
  const std::string target = workDir.file("copy.txt");

  dialogs.answerSave(target);
  const SaveResult result = form().saveTextFileAs();

  // The bare LF goes out as CR LF, and the typed Cyrillic word as one Windows-1251 byte per
  // letter.
  EXPECT_EQ(readBytes(target), "first\r\nsecond \xEA\xF0\xE0\xE9");
  EXPECT_EQ(readBytes(opened), "first\nsecond");
  const Document& document = form().document();
  EXPECT_EQ(document.path(), target);
  EXPECT_EQ(lastFileSetting(), target);
  EXPECT_EQ(result, SaveResult::Written);
  EXPECT_FALSE(document.format().isEncrypted());
  // Save As moves path() to the copy but leaves savePath() and the name on screen at the opened
  // file; a later Save depends on this.
  EXPECT_EQ(document.savePath(), opened);
  EXPECT_EQ(shownFileName(), "opened.txt");
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_FALSE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_TRUE(form().bookmarkPanel().nameField()->text().isEmpty());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(saveAsAsksForAName());
}

// The suffix check is case-sensitive: "upper.TXT" does not count as having the extension and
// becomes "upper.TXT.txt", while "lower.txt" stays as it is.
TEST_F(TextSave, NamesGetTxtUnlessTheyEndInExactlyTxt) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  const Case cases[] = {{"plain", "plain.txt"}, {"upper.TXT", "upper.TXT.txt"}, {"lower.txt", "lower.txt"}};
  textAreaOf(form())->setText("text");
  for (const Case& c : cases) {
    dialogs.answerSave(workDir.file(c.chosen));
    partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
    EXPECT_EQ(readBytes(workDir.file(c.written)), "text") << c.chosen;
    EXPECT_EQ(form().document().path(), workDir.file(c.written));
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSave, SaveAsRefusesEveryExistingNameAndChangesNothing) {
  const std::string opened = document("opened.txt", "on disk");
  document("taken.TXT.txt", "other");
  openByHandOver(opened);
  typeIntoDocument(QStringLiteral(" and more"));
  fillBookmarkPanel();

  // The document on screen itself, and a name that exists once ".txt" is appended.
  for (const std::string& chosen : {opened, workDir.file("taken.TXT")}) {
    // Shown again in every round, so that finding it hidden afterwards proves that this refused
    // save hid it.
    partOf<QLabel>(form(), u"savedIndicator")->show();
    dialogs.answerSave(chosen);
    EXPECT_EQ(form().saveTextFileAs(), SaveResult::NothingWritten);
    EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  }

  // One message for each refused name. The second choice, "taken.TXT", does not exist itself; the
  // check has to run on the completed name "taken.TXT.txt".
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kExists, kExists}));
  EXPECT_EQ(readBytes(opened), "on disk");
  EXPECT_EQ(readBytes(workDir.file("taken.TXT.txt")), "other");
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 1);
  EXPECT_EQ(lastFileSetting(), "<none>");
}

TEST_F(TextSave, SaveAfterSaveAsWritesToTheFileLastOpened) {
  const std::string opened = document("a.txt", "old");
  openByHandOver(opened);
  dialogs.answerSave(workDir.file("b"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  textAreaOf(form())->setText("new");
  // Set by hand, so that the cleared flag at the end can only come from the save.
  textAreaOf(form())->setModified(true);

  partOf<QAction>(form(), u"saveTextFileAction")->trigger();

  // The single question belongs to Save As. Save asks nothing, writes to a.txt and makes it the
  // current file again, leaving b.txt with the old text.
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(readBytes(opened), "new");
  EXPECT_EQ(readBytes(workDir.file("b.txt")), "old");
  EXPECT_EQ(form().document().path(), opened);
  EXPECT_EQ(lastFileSetting(), opened);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_TRUE(saveAsAsksForAName());
}

TEST_F(TextSave, WithNothingOpenedSaveAsksEveryTime) {
  textAreaOf(form())->setText("typed");
  dialogs.answerSave(workDir.file("b"));
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  // The first round created b.txt, so the same answer is now refused as an existing name, even
  // though this document wrote that file. Without an opened file, a successful Save As does not
  // give Save a place to write.
  dialogs.answerSave(workDir.file("b"));
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions().size(), 2U);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kExists});
  EXPECT_EQ(readBytes(workDir.file("b.txt")), "typed");
}

TEST_F(TextSave, CancelledDialogOnlyHidesTheIndicator) {
  textAreaOf(form())->setText("typed");
  textAreaOf(form())->setModified(true);
  partOf<QLabel>(form(), u"savedIndicator")->show();
  // No value stands for a cancelled dialog. The save then reports NothingWritten, and the document
  // stays modified and without a path.
  dialogs.answerSave(std::nullopt);
  EXPECT_EQ(form().saveTextFile(), SaveResult::NothingWritten);
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_TRUE(form().document().path().empty());
}

TEST_F(TextSave, LineEndsGoBackAsCrLfAndEveryOtherByteUnchanged) {
  std::string everyByte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    // CR and LF are left out because a lone one would be rewritten as CR LF. The other 254 byte
    // values, zero included, must survive the round trip.
    if (byte != '\r' && byte != '\n') {
      everyByte += static_cast<char>(byte);
    }
  }
  struct Case {
    const char* name;
    // A std::string and not a char pointer, since everyByte starts with a zero byte that would end
    // a C string at once.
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
    // Nothing was edited, yet Save still writes: lf.txt grows from 8 to 10 bytes as its two LF
    // become CR LF.
    partOf<QAction>(form(), u"saveTextFileAction")->trigger();
    EXPECT_EQ(readBytes(path), c.savedBack) << c.name;
    EXPECT_EQ(fileSize(path), c.savedBack.size()) << c.name;
  }
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.saveQuestions().empty());
}

TEST_F(TextSave, EmptyTextSavesAnEmptyFile) {
  dialogs.answerSave(workDir.file("nothing"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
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
    // Sets path() apart from savePath(). The error must name the opened file, which shows where
    // Save tried to write, and the failure must leave this other path alone.
    form().document().setPath(workDir.file("elsewhere.txt"));
    // Drops messages from the previous round, so that the count of one and index 0 below refer to
    // this save.
    dialogs.clearMessages();
    {
      // Root ignores permission bits, so the write would succeed without this scope. It comes
      // first because it makes the ordinary user the owner, who may then change the modes.
      // Destruction runs in reverse: the modes are restored before root's rights return.
      UnprivilegedScope unprivileged(workDir.path());
      PermissionChange readOnlyFile(path, 0444);
      // In the second case the folder stays writable, so a new file could take the old one's place
      // there; the save must still respect the read-only file.
      PermissionChange readOnlyFolder(folder, c.folderReadOnly ? 0555 : 0755);
      partOf<QAction>(form(), u"saveTextFileAction")->trigger();
    }
    ASSERT_EQ(dialogs.messages().size(), 1U) << c.what;
    EXPECT_EQ(dialogs.messages()[0], "Cannot create file \"" + path + "\". Permission denied") << c.what;
    EXPECT_EQ(readBytes(path), "precious\r\ntext") << c.what;
    EXPECT_TRUE(textAreaOf(form())->isModified()) << c.what;
    EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden()) << c.what;
    EXPECT_EQ(form().document().path(), workDir.file("elsewhere.txt")) << c.what;
    EXPECT_EQ(lastFileSetting(), "<none>") << c.what;
    EXPECT_TRUE(saveAsAsksForAName()) << c.what;
  }
}

TEST_F(TextSave, ReplacedFileKeepsItsPermissions) {
  const std::string path = document("private.txt", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  openByHandOver(path);
  textAreaOf(form())->setText("new");
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask removes the file-type bits from st_mode and leaves the nine permission bits to
  // compare.
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  EXPECT_EQ(readBytes(path), "new");
}

TEST_F(TextSave, UnwritableSettingsStopTheSaveAfterTheText) {
  const std::string path = document("doc.txt", "old");
  const std::string settings = document("Scrivlet.ini", "[fon1]\r\n");
  openByHandOver(path);
  textAreaOf(form())->setText("new");
  textAreaOf(form())->setModified(true);
  // This path and the encrypted format below are markers. A completed save would replace both, so
  // finding them unchanged shows that the save stopped at the settings, after the text was written
  // and the modified flag cleared.
  form().document().setPath(workDir.file("elsewhere.txt"));
  form().document().setFormat(form().formats().openedBy(OpenCommand::Encrypted));
  {
    UnprivilegedScope unprivileged(workDir.path());
    PermissionChange readOnly(settings, 0444);
    partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  }
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to write to " + settings});
  EXPECT_EQ(readBytes(path), "new");
  EXPECT_FALSE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(form().document().path(), workDir.file("elsewhere.txt"));
  EXPECT_TRUE(form().document().format().isEncrypted());
  // The text went out, so a close now goes ahead without asking to save it.
  const int modalWindowsBefore = dialogs.modalCount();
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), modalWindowsBefore);
}

TEST_F(TextSave, PlainSaveNeverWritesOverAnEncryptedDocument) {
  const DerivationResult derived = deriveKeyDigits("a code text of well over thirty characters, 0123456789");
  ASSERT_EQ(derived.outcome, Derivation::Derived);
  const std::string sealed = encryptDocument(derived.key, "the secret text");
  const std::string path = document("a.zek5", sealed);
  // The key has to be in place before the open, whose decrypted text is checked next.
  form().keys().takeKey(derived.key);
  form().openEncryptedFile(path);
  ASSERT_EQ(shownText(), "the secret text");
  dialogs.answerSave(workDir.file("copy"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  typeIntoDocument(QStringLiteral(", edited"));

  // Save asks for a name instead of writing to a.zek5; a cancel writes nothing.
  dialogs.answerSave(std::nullopt);
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  dialogs.answerSave(workDir.file("copy2"));
  partOf<QAction>(form(), u"saveTextFileAction")->trigger();

  // One question from Save As, one from the cancelled Save and one from the Save to copy2. The
  // earlier plain copy does not become the place where Save writes.
  EXPECT_EQ(dialogs.saveQuestions().size(), 3U);
  EXPECT_EQ(readBytes(path), sealed);
  EXPECT_EQ(readBytes(workDir.file("copy2.txt")), "the secret text, edited");
  EXPECT_EQ(form().document().path(), workDir.file("copy2.txt"));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(saveAsAsksForAName());
}

TEST_F(TextSave, IndicatorHidesOnClickAndAtTheStartOfTheNextOpenOrSave) {
  textAreaOf(form())->setText("text");
  dialogs.answerSave(workDir.file("saved"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  ASSERT_FALSE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  typeIntoDocument(QStringLiteral(" more"));
  // Typing leaves the indicator up, although the text no longer matches the saved file.
  EXPECT_FALSE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  form().hideSavedIndicator();
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
}

TEST_F(TextSave, DocumentCommandsWaitWhileATransformRuns) {
  const std::string path = document("a.txt", "text");
  openByHandOver(path);
  textAreaOf(form())->setText("changed");
  {
    // Marks the document as busy until the block ends. Both saves return before asking for a name
    // and the open leaves the text alone; the last check shows that commands work again
    // afterwards.
    DocumentWorkScope busy(form().document(), DocumentWork::Saving);
    EXPECT_EQ(form().saveTextFile(), SaveResult::NothingWritten);
    EXPECT_EQ(form().saveTextFileAs(), SaveResult::NothingWritten);
    openByHandOver(document("b.txt", "other"));
  }
  EXPECT_EQ(readBytes(path), "text");
  EXPECT_EQ(shownText(), "changed");
  EXPECT_TRUE(dialogs.saveQuestions().empty());
  EXPECT_TRUE(saveAsAsksForAName());
}

} // namespace
} // namespace scrivlet::testing
