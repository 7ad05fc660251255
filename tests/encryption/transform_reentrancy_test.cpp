// While an encrypted open or save lets pending messages run, the user can reach
// other commands. They must do nothing: no file corrupted, nothing marked as saved
// that was not saved, the window never destroyed under the running transform.

#include "encryption_window_fixture.h"

#include "platform/qt_text.h"
#include "shell/save_prompt.h"

#include <QDir>
#include <QTimer>

#include <functional>
#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using TransformReentrancyTest = EncryptionWindowTest;

TEST_F(TransformReentrancyTest, CommandsDuringASaveLeaveOneCompleteDocumentAndTruthfulFlags) {
  enterCode(firstCodeText());
  const std::string text = documentText(3'000'000);
  textAreaOf(form())->setText(text);
  textAreaOf(form())->setModified(true);
  form().document().setSavePath(workDir.file("opened.zek5")); // a second Save would write here
  const std::string otherPath = writeEncrypted("other.zek5", "another document", firstKey());
  form().show();
  const int modalWindowsBefore = dialogs.modalCount();
  bool closeWentAhead = false;

  dialogs.answerSave(workDir.file("doc"), kZek5SaveEntry);
  SaveResult result = SaveResult::NothingWritten;
  const std::size_t ran = runWithInterference([this, &result] { result = form().saveEncryptedFileAs(); },
                                              {
                                                  [this] { typeText(textAreaOf(form()), u"Ж"_s); },
                                                  [this] { partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger(); },
                                                  [this] { partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger(); },
                                                  [this, &otherPath] { openEncryptedByHandOver(otherPath); },
                                                  [this] { partOf<QAction>(form(), u"openEncryptedFileAction")->trigger(); },
                                                  [this] { partOf<QAction>(form(), u"showCodeWindowAction")->trigger(); },
                                                  // A new key in force must not change the file being written.
                                                  [this] { form().keys().takeKey(secondKey()); },
                                                  [this, &closeWentAhead] { closeWentAhead = form().close(); },
                                              });
  ASSERT_EQ(ran, 8U) << "the save let pending messages run between its blocks";

  // Exactly one complete document: the text as it was when the save began, under
  // the key in force then.
  EXPECT_EQ(readBytes(workDir.file("doc.zek5")), encryptDocument(firstKey(), text));
  EXPECT_EQ(filesInWorkDir(), (QStringList{u"doc.zek5"_s, u"other.zek5"_s}));
  // The edit made meanwhile is on screen and still counts as unsaved.
  EXPECT_EQ(memoText(), cp1251("Ж") + text);
  EXPECT_TRUE(textAreaOf(form())->isModified());
  // The file was written completely, so the save reports it; nothing else ran.
  EXPECT_EQ(result, SaveResult::Written);
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_EQ(form().document().path(), workDir.file("doc.zek5"));
  EXPECT_EQ(form().document().savePath(), workDir.file("opened.zek5"));
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.openQuestions().empty());
  EXPECT_EQ(dialogs.modalCount(), modalWindowsBefore);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(QGuiApplication::overrideCursor());
  EXPECT_FALSE(closeWentAhead) << "the close waits for the save";
  EXPECT_TRUE(form().isVisible());
  EXPECT_TRUE(openAsksForAFile());
  EXPECT_TRUE(saveAsAsksForAName());

  // The close asked for meanwhile runs once the save has finished, as usual: the
  // edit made during the save is unsaved, so it asks, and "Да" saves it (Save, to
  // the save path, under the key now in force) and closes the window.
  dialogs.answerModal([](QDialog& dialog) {
    QTest::mouseClick(dynamic_cast<SavePrompt&>(dialog).m_saveButton, Qt::LeftButton);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.modalCount(), modalWindowsBefore + 1);
  EXPECT_EQ(readBytes(workDir.file("opened.zek5")), encryptDocument(secondKey(), memoText()));
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_FALSE(form().isVisible());
}

TEST_F(TransformReentrancyTest, CommandsDuringAnOpenChangeNothing) {
  enterCode(firstCodeText());
  const std::string text = documentText(3'000'000);
  const std::string path = writeEncrypted("doc.zek5", text, firstKey());
  const std::string otherPath = writeEncrypted("other.zek5", "another document", firstKey());
  textAreaOf(form())->setText("the old text");
  form().document().setSavePath(workDir.file("opened.zek5"));
  form().show();
  bool closeWentAhead = false;

  dialogs.answerOpen(path);
  const std::size_t ran = runWithInterference([this] { partOf<QAction>(form(), u"openEncryptedFileAction")->trigger(); },
                                              {
                                                  [this] { partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger(); },
                                                  [this] { partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger(); },
                                                  [this, &otherPath] { openEncryptedByHandOver(otherPath); },
                                                  [this] { partOf<QAction>(form(), u"showCodeWindowAction")->trigger(); },
                                                  [this] { form().keys().takeKey(secondKey()); },
                                                  [this, &closeWentAhead] { closeWentAhead = form().close(); },
                                              });
  ASSERT_EQ(ran, 6U);
  EXPECT_EQ(memoText(), text);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(form().document().path(), path);
  EXPECT_EQ(form().document().savePath(), path);
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_EQ(filesInWorkDir(), (QStringList{u"doc.zek5"_s, u"other.zek5"_s}));
  EXPECT_TRUE(dialogs.saveQuestions().empty());
  EXPECT_EQ(dialogs.openQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(openAsksForAFile());
  EXPECT_TRUE(saveAsAsksForAName());

  // The close waited for the open and runs now; nothing is unsaved, so no prompt.
  expectWaitingCloseGoesAheadWithoutAPrompt(closeWentAhead);
}

TEST_F(TransformReentrancyTest, AFiftyMegabyteDocumentOpensWithTheWindowProcessingEvents) {
  enterCode(secondCodeText());
  const std::size_t length = 50U * 1024 * 1024;
  const std::string path = writeEncrypted("big.zek5", documentText(length), secondKey());

  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start();
  openEncryptedByHandOver(path);
  ticker.stop();

  // One pass of the message loop after each full block: 4266 of them.
  EXPECT_GT(ticks, 1000);
  EXPECT_EQ(memoText(), documentText(length));
  EXPECT_TRUE(dialogs.messages().empty());
  RecordProperty("timerTicksDuringOpen", ticks);
}

} // namespace
} // namespace scrivlet::testing
