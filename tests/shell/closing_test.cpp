// Closing the main window: the save-changes prompt and its answers, the saves it
// asks for, the writes made once the close is certain, and the close that waits for
// a running transform.

#include "encryption/encryption_window_fixture.h"

#include "bookmarks/files_window.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "shell/save_prompt.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

const std::string kNotSaved = "Текст не сохранён";

class ClosingTest : public EncryptionWindowTest {
protected:
  /// Answers the next save-changes prompt with a click on one of its panels:
  /// "saveButton" Да, "discardButton" Нет, "cancelButton" Отмена.
  void answerPrompt(const QString& panel) {
    dialogs.answerModal([panel](QDialog& dialog) {
      ASSERT_EQ(dialog.objectName(), u"SavePrompt"_s);
      auto* button = dialog.findChild<PanelButton*>(panel);
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
      EXPECT_FALSE(dialog.isVisible());
    });
  }

  /// A plain document on disk, opened as a drop would open it.
  std::string openTextDocument(const std::string& name, const std::string& text) {
    const std::string path = workDir.file(name);
    writeBytes(path, text);
    form().openTextFile(path);
    return path;
  }

  /// Types at the end of the text, which marks it as modified.
  void typeAtEnd(const QString& text) {
    textAreaOf(form())->moveCaretToEnd();
    typeText(textAreaOf(form()), text);
    ASSERT_TRUE(textAreaOf(form())->isModified());
  }

  IniFile bookmarkStore() { return IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames); }
};

TEST_F(ClosingTest, TextThatNeedsNoSavingClosesWithoutAPrompt) {
  textAreaOf(form())->setText("opened, not changed");
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), 0);
  EXPECT_TRUE(fileExists(workDir.file("Scrivlet.ini"))) << "the settings are written at close";

  // An empty text area asks nothing even when its modified flag is set.
  startProgram();
  typeText(textAreaOf(form()), u"a"_s);
  QTest::keyClick(textAreaOf(form()), Qt::Key_Backspace);
  ASSERT_TRUE(textAreaOf(form())->isEmpty());
  ASSERT_TRUE(textAreaOf(form())->isModified());
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), 0);
}

TEST_F(ClosingTest, PromptAsDesigned) {
  typeText(textAreaOf(form()), u"новый текст"_s);
  dialogs.answerModal([](QDialog& dialog) {
    auto& prompt = dynamic_cast<SavePrompt&>(dialog);
    EXPECT_EQ(prompt.windowTitle(), u"Scrivlet"_s);
    EXPECT_EQ(prompt.size(), QSize(389, 149));
    EXPECT_EQ(prompt.minimumSize(), prompt.maximumSize()) << "a fixed frame";
    EXPECT_FALSE(prompt.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(prompt.palette().color(QPalette::Window), QColor(79, 255, 167));
    EXPECT_EQ(prompt.m_changedLabel->text(), u"Текст был изменён."_s);
    EXPECT_EQ(prompt.m_changedLabel->pos(), QPoint(32, 24));
    EXPECT_EQ(prompt.m_questionLabel->text(), u"Сохранить изменения ?"_s);
    EXPECT_EQ(prompt.m_questionLabel->pos(), QPoint(32, 56));
    const struct {
      PanelButton* panel;
      QString caption;
      int left;
      QColor colour;
    } panels[] = {
        {prompt.m_saveButton, u"Да"_s, 32, QColor(0, 255, 255)},
        {prompt.m_discardButton, u"Нет"_s, 152, QColor(255, 174, 94)},
        {prompt.m_cancelButton, u"Отмена"_s, 272, QColor(117, 255, 255)},
    };
    for (const auto& expected : panels) {
      EXPECT_EQ(expected.panel->caption(), expected.caption);
      EXPECT_EQ(expected.panel->geometry(), QRect(expected.left, 104, 89, 25));
      EXPECT_EQ(expected.panel->palette().color(QPalette::Window), expected.colour);
      EXPECT_EQ(expected.panel->focusPolicy(), Qt::NoFocus);
      EXPECT_EQ(expected.panel->bevelOuter(), Bevel::Lowered);
      EXPECT_EQ(expected.panel->bevelInner(), Bevel::Raised);
    }
    // Enter and Esc do nothing.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(&prompt, key);
      EXPECT_TRUE(prompt.isVisible()) << "key " << key;
    }
    QTest::mouseClick(prompt.m_cancelButton, Qt::LeftButton);
  });
  EXPECT_FALSE(closeProgram());
}

TEST_F(ClosingTest, CancelAndThePromptsCloseBoxKeepTheWindowOpen) {
  typeText(textAreaOf(form()), u"unsaved"_s);
  answerPrompt(u"cancelButton"_s);
  EXPECT_FALSE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), 1);
  EXPECT_FALSE(fileExists(workDir.file("Scrivlet.ini"))) << "a cancelled close writes nothing";

  // The close box (and Alt+F4, which the platform turns into the same close).
  dialogs.answerModal([](QDialog& dialog) { EXPECT_TRUE(dialog.close()); });
  EXPECT_FALSE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), 2) << "a cancelled answer is not kept: the next close asks again";
  // Any other way out of the dialog is a cancel too.
  dialogs.answerModal([](QDialog& dialog) { dialog.done(QDialog::Accepted); });
  EXPECT_FALSE(closeProgram());

  EXPECT_EQ(dialogs.modalCount(), 3);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(textAreaOf(form())->text(), "unsaved");
  EXPECT_TRUE(textAreaOf(form())->isModified());
}

TEST_F(ClosingTest, ThePromptRunsItsOwnModalLoopToTheEnd) {
  // Qt's own modal loop, as in the program, answered from the loop itself.
  installDialogHost(nullptr);
  // Should a loop fail to end, the test fails instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  guard.setInterval(5000);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* prompt = dynamic_cast<SavePrompt*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the prompt's loop did not end";
      prompt->QDialog::done(QDialog::Rejected);
    }
  });
  auto answerWith = [&guard](const std::function<void(SavePrompt&)>& act) {
    QTimer::singleShot(0, [act] {
      auto* prompt = dynamic_cast<SavePrompt*>(QApplication::activeModalWidget());
      if (prompt == nullptr) {
        ADD_FAILURE() << "no prompt shown";
        return;
      }
      act(*prompt);
    });
    guard.start();
  };
  typeText(textAreaOf(form()), u"unsaved"_s);

  answerWith([](SavePrompt& prompt) {
    QTest::keyClick(&prompt, Qt::Key_Escape);
    QTest::keyClick(&prompt, Qt::Key_Return);
    EXPECT_TRUE(prompt.isVisible());
    prompt.close(); // the close box
  });
  EXPECT_FALSE(closeProgram());

  answerWith([](SavePrompt& prompt) { QTest::mouseClick(prompt.m_discardButton, Qt::LeftButton); });
  EXPECT_TRUE(closeProgram());
  installDialogHost(&dialogs);
}

TEST_F(ClosingTest, YesWithTheSaveDialogCancelledKeepsTheWindowAndAsksAgain) {
  typeText(textAreaOf(form()), u"typed from scratch"_s);
  answerPrompt(u"saveButton"_s);
  dialogs.answerSave(std::nullopt);
  EXPECT_FALSE(closeProgram());
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotSaved});
  EXPECT_TRUE(textAreaOf(form())->isModified());

  answerPrompt(u"cancelButton"_s);
  EXPECT_FALSE(closeProgram());
  EXPECT_EQ(dialogs.modalCount(), 2);
  EXPECT_EQ(dialogs.messages().size(), 1U);
}

TEST_F(ClosingTest, YesSavesATextToTheChosenFileAndCloses) {
  typeText(textAreaOf(form()), u"keep me"_s);
  const std::string target = workDir.file("kept.txt");
  answerPrompt(u"saveButton"_s);
  dialogs.answerSave(target);
  EXPECT_TRUE(closeProgram());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(readBytes(target), "keep me");
}

TEST_F(ClosingTest, YesOnAnEncryptedDocumentWritesItEncryptedToItsPath) {
  enterCode(firstCodeText());
  const std::string path = writeEncrypted("secret.zek5", "line one\r\nline two\r\nline three", firstKey());
  openEncryptedByHandOver(path);
  ASSERT_TRUE(form().document().format().isEncrypted());
  typeAtEnd(u" and more"_s);
  answerPrompt(u"saveButton"_s);
  EXPECT_TRUE(closeProgram());
  EXPECT_TRUE(dialogs.saveQuestions().empty()) << "written to the path it was opened from";
  EXPECT_TRUE(dialogs.messages().empty());
  const DecryptedDocument saved = decryptDocument(firstKey(), readBytes(path));
  EXPECT_EQ(saved.outcome, HeaderCheck::Good);
  EXPECT_EQ(saved.text, "line one\r\nline two\r\nline three and more");
}

// The encrypted save lets pending messages run; what the user types meanwhile is not
// in the file, so the close must not go ahead and lose it.
TEST_F(ClosingTest, YesOnAnEncryptedDocumentKeepsTheWindowWhenTextWasTypedDuringTheSave) {
  enterCode(firstCodeText());
  const std::string text = std::string(3'000'000, 'a');
  const std::string path = writeEncrypted("big.zek5", text, firstKey());
  openEncryptedByHandOver(path);
  ASSERT_TRUE(form().document().format().isEncrypted());
  typeAtEnd(u"b"_s);
  form().show();
  answerPrompt(u"saveButton"_s);
  bool typed = false;
  QTimer typist;
  typist.setInterval(0);
  QObject::connect(&typist, &QTimer::timeout, [this, &typed] {
    if (!typed && form().isDocumentBusy()) {
      typed = true;
      typeAtEnd(u"Ж"_s);
    }
  });
  typist.start();
  EXPECT_FALSE(closeProgram());
  typist.stop();
  ASSERT_TRUE(typed) << "the save let pending messages run";
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotSaved});
  EXPECT_EQ(qStringFromCp1251(textAreaOf(form())->text()).right(2), u"bЖ"_s);
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_EQ(decryptDocument(firstKey(), readBytes(path)).text, text + "b") << "the file holds the text as the save found it";
}

TEST_F(ClosingTest, YesOnAnEncryptedDocumentWithoutACodeKeepsTheWindow) {
  enterCode(firstCodeText());
  const std::string path = writeEncrypted("secret.zek5", "one\r\ntwo", firstKey());
  openEncryptedByHandOver(path);
  form().keys().withdrawKey(); // as after a failed attempt at a new code
  typeAtEnd(u"!"_s);
  answerPrompt(u"saveButton"_s);
  EXPECT_FALSE(closeProgram());
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Нет кода, откройте окно - Код", kNotSaved}));
}

TEST_F(ClosingTest, NoClosesWithoutSavingAndStillStoresTheReadingPosition) {
  const std::string text = "zero\r\none\r\ntwo\r\nthree\r\nfour";
  const std::string path = openTextDocument("doc.txt", text);
  textAreaOf(form())->putCaretOnLine(3);
  typeText(textAreaOf(form()), u"x"_s);
  answerPrompt(u"discardButton"_s);
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(readBytes(path), text) << "the changes are given up";
  EXPECT_EQ(bookmarkStore().readInteger(path, "end", -1), 3);
}

TEST_F(ClosingTest, WithWordWrapOnNoReadingPositionIsStored) {
  const std::string path = workDir.file("doc.txt");
  bookmarkStore().writeInteger(path, "end", 4);
  openTextDocument("doc.txt", "zero\r\none\r\ntwo\r\nthree\r\nfour");
  textAreaOf(form())->putCaretOnLine(1);
  textAreaOf(form())->setScrollBars(ScrollBars::Vertical);
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(bookmarkStore().readInteger(path, "end", -1), 4) << "the earlier position stays";
}

TEST_F(ClosingTest, UnwritableSettingsAndStoreAreReportedAndTheProgramStillCloses) {
  startProgram();
  // Folders in the places of the two files: nothing can be written there, whoever
  // runs the test.
  ASSERT_TRUE(QDir(qStringFromPath(workDir.path())).mkdir(u"Scrivlet.ini"_s));
  ASSERT_TRUE(QDir(qStringFromPath(workDir.path())).mkdir(u"Bookmarks.ini"_s));
  openTextDocument("doc.txt", "zero\r\none\r\ntwo");
  dialogs.clearMessages();
  EXPECT_TRUE(closeProgram());
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Unable to write to " + workDir.file("Scrivlet.ini"),
                                                          "Unable to write to " + workDir.file("Bookmarks.ini")}));
}

TEST_F(ClosingTest, ACloseDuringATransformWaitsForItToFinish) {
  showAndActivate();
  typeText(textAreaOf(form()), u"unsaved"_s);
  {
    const DocumentWorkScope busy(form().document(), DocumentWork::Opening);
    EXPECT_FALSE(form().close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs.modalCount(), 0) << "no prompt while the transform runs";
  }
  // Once the transform has finished, the close is asked again, prompt included.
  answerPrompt(u"discardButton"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.modalCount(), 1);
  EXPECT_FALSE(form().isVisible());

  // A transform that finishes without a close having been asked closes nothing.
  startProgram();
  showAndActivate();
  { const DocumentWorkScope busy(form().document(), DocumentWork::Opening); }
  QCoreApplication::processEvents();
  EXPECT_TRUE(form().isVisible());
}

TEST_F(ClosingTest, TheBookmarkedFilesWindowClosesWithTheMainWindow) {
  showAndActivate();
  partOf<QAction>(form(), u"showBookmarkedFilesAction")->trigger();
  const QPointer<QWidget> files = form().findChild<QWidget*>(u"BookmarkedFilesWindow"_s);
  ASSERT_NE(form().bookmarkedFilesWindow(), nullptr);
  ASSERT_TRUE(form().bookmarkedFilesWindow()->isVisible());
  EXPECT_TRUE(form().close());
  // It frees itself once the event loop runs again; until then it must be hidden,
  // or the program would go on running for it.
  const QWidget* remaining = files.data();
  EXPECT_TRUE(remaining == nullptr || remaining->isHidden());
  EXPECT_EQ(form().bookmarkedFilesWindow(), nullptr);
}

} // namespace
} // namespace scrivlet::testing
