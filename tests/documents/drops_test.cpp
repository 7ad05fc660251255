// Files dropped on the main window and Последний файл (F3): the first file only,
// the 255-character rule, the choice by extension, and the modified flag, which
// only a drop that opened a document clears.

#include "encryption/key_schedule.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

const std::string kNoCode = "Нет кода, откройте окно - Код";

class Drops : public MainWindowTest {
protected:
  std::string document(const std::string& name, const std::string& text) {
    const std::string path = workDir.file(name);
    writeBytes(path, text);
    return path;
  }

  /// Sends a real drop of the files to the widget Qt would hand it at a point of
  /// the text area: the widget under the point, or the first of its parents that
  /// takes drops. Returns that widget.
  QWidget* dropOnTextArea(const std::vector<std::string>& paths) {
    const QPoint inWindow = textAreaOf(form())->viewport()->mapTo(&form(), QPoint(20, 20));
    QWidget* target = form().childAt(inWindow);
    while (target != nullptr && !target->acceptDrops()) {
      target = target->parentWidget();
    }
    if (target == nullptr) {
      ADD_FAILURE() << "no widget takes the drop";
      return nullptr;
    }
    sendDrop(target, target->mapFrom(&form(), inWindow), paths);
    return target;
  }

  /// Sends a real drop of one file at the middle of a widget to the widget Qt would
  /// hand it, as dropOnTextArea does; with AlsoAsText the drag carries the file's
  /// address as text too, as file managers send it.
  enum class AlsoAsText { No, Yes };
  void dropOnWidget(QWidget* widget, const std::string& path, AlsoAsText alsoAsText) {
    const QPoint inWindow = widget->mapTo(&form(), widget->rect().center());
    QWidget* target = form().childAt(inWindow);
    while (target != nullptr && !target->acceptDrops()) {
      target = target->parentWidget();
    }
    ASSERT_NE(target, nullptr) << "no widget takes the drop";
    sendDrop(target, target->mapFrom(&form(), inWindow), {path}, alsoAsText);
  }

  /// Sends a drag over a widget and the drop of the files on it.
  static void sendDrop(QWidget* target, QPoint at, const std::vector<std::string>& paths,
                       AlsoAsText alsoAsText = AlsoAsText::No) {
    QMimeData mimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      urls << QUrl::fromLocalFile(qStringFromPath(path));
    }
    mimeData.setUrls(urls);
    if (alsoAsText == AlsoAsText::Yes) {
      mimeData.setText(urls.front().toString());
    }
    QDragEnterEvent enter(at, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the drag is welcome";
    QDragMoveEvent move(at, Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }

  /// Unsaved text on screen.
  void typeUnsavedText() {
    typeText(textAreaOf(form()), u"unsaved"_s);
    ASSERT_TRUE(textAreaOf(form())->isModified());
  }

  /// Closes the program and tells whether the save-changes prompt asked (it is
  /// answered "Отмена", so the window stays).
  bool closingAsks() {
    const int before = dialogs.modalCount();
    dialogs.answerModal([](QDialog& dialog) {
      QTest::mouseClick(dialog.findChild<PanelButton*>(u"cancelButton"_s), Qt::LeftButton);
    });
    const bool closed = closeProgram();
    const bool asked = dialogs.modalCount() > before;
    if (closed || !asked) {
      ADD_FAILURE() << "closing went ahead without a question";
    }
    return asked;
  }

  IniFile settings() { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }
};

TEST_F(Drops, ADropOnTheTextAreaOpensTheFileAndInsertsNoText) {
  const std::string path = document("dropped.txt", "dropped text\r\nsecond line");
  showAndActivate();
  typeUnsavedText();
  const QWidget* target = dropOnTextArea({path});
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target == textAreaOf(form())->viewport() || target->isAncestorOf(textAreaOf(form()))) << target->objectName().toStdString();
  EXPECT_EQ(textAreaOf(form())->text(), "dropped text\r\nsecond line") << "no question, and no address inserted";
  EXPECT_EQ(form().document().path(), path);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_TRUE(openAsksForAFile());
  EXPECT_TRUE(closeProgram()) << "nothing left to ask about";
}

TEST_F(Drops, ADropSentToTheTextAreasViewportItselfOpensTheFile) {
  const std::string path = document("dropped.txt", "dropped text");
  showAndActivate();
  typeUnsavedText();
  sendDrop(textAreaOf(form())->viewport(), QPoint(20, 20), {path});
  EXPECT_EQ(textAreaOf(form())->text(), "dropped text");
  EXPECT_FALSE(textAreaOf(form())->isModified());
}

// Wherever on the window a file lands, it opens, and no control takes its address as
// text.
TEST_F(Drops, EveryPartOfTheWindowOpensADroppedFile) {
  const std::string path = document("dropped.txt", "dropped text");
  showAndActivate();
  form().bookmarkPanel().show();
  QWidget* bottomStrip = form().findChild<QWidget*>(u"BottomStrip"_s);
  ASSERT_NE(bottomStrip, nullptr);
  const std::pair<const char*, QWidget*> places[] = {
      {"text area", textAreaOf(form())->viewport()},
      {"bookmark list", form().bookmarkPanel().list()->viewport()},
      {"bookmark name", form().bookmarkPanel().nameField()},
      {"bottom strip", bottomStrip},
  };
  for (const auto& [place, widget] : places) {
    for (const AlsoAsText alsoAsText : {AlsoAsText::No, AlsoAsText::Yes}) {
      SCOPED_TRACE(std::string(place) + (alsoAsText == AlsoAsText::Yes ? ", address also as text" : ""));
      textAreaOf(form())->setText({});
      form().document().setPath({});
      dropOnWidget(widget, path, alsoAsText);
      EXPECT_EQ(textAreaOf(form())->text(), "dropped text");
      EXPECT_EQ(form().document().path(), path);
      EXPECT_EQ(form().bookmarkPanel().nameField()->text(), QString());
      EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
    }
  }
}

TEST_F(Drops, OnlyTheFirstOfSeveralFilesOpens) {
  const std::string first = document("first.txt", "first");
  const std::string second = document("second.txt", "second");
  const std::string third = document("third.zek5", "third");
  showAndActivate();
  dropOnTextArea({first, second, third});
  EXPECT_EQ(textAreaOf(form())->text(), "first");
  EXPECT_EQ(form().document().path(), first);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Drops, ADropThatOpensNothingKeepsUnsavedTextMarkedAsModified) {
  const std::string folder = workDir.file("folder.txt");
  ASSERT_TRUE(QDir().mkpath(qStringFromPath(folder)));
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"upper-case extension", document("upper.TXT", "upper")},
      {"no extension", document("README", "readme")},
      {"another extension", document("notes.text", "notes")},
      {"a folder", folder},
      {"a missing file", workDir.file("missing.txt")},
  };
  showAndActivate();
  typeUnsavedText();
  for (const auto& c : cases) {
    form().openDroppedFiles({qStringFromPath(c.path)});
    EXPECT_EQ(textAreaOf(form())->text(), "unsaved") << c.what;
    EXPECT_TRUE(textAreaOf(form())->isModified()) << c.what;
    EXPECT_TRUE(openAsksForAFile()) << c.what;
  }
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(closingAsks());
}

TEST_F(Drops, AnEncryptedFileBeforeAnyCodeIsRefusedAndKeepsTheFlag) {
  const std::string path = document("secret.zek5", std::string(40, 'x'));
  showAndActivate();
  typeUnsavedText();
  dropOnTextArea({path});
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoCode});
  EXPECT_EQ(textAreaOf(form())->text(), "unsaved");
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_TRUE(openAsksForAFile());
  EXPECT_TRUE(closingAsks());
}

TEST_F(Drops, APathIsCutAt255Characters) {
  // Folders of long names make paths of exactly 255 and of 256 characters.
  const std::string base = workDir.path() + "/";
  const std::size_t folderLength = 200 - base.size();
  const std::string folder = base + std::string(folderLength, 'd');
  ASSERT_TRUE(QDir().mkpath(qStringFromPath(folder)));
  const std::string fits = folder + "/" + std::string(255 - folder.size() - 5, 'f') + ".txt";
  ASSERT_EQ(fits.size(), 255U);
  writeBytes(fits, "fits");
  const std::string tooLong = folder + "/" + std::string(256 - folder.size() - 5, 'g') + ".txt";
  ASSERT_EQ(tooLong.size(), 256U);
  writeBytes(tooLong, "too long");

  form().openDroppedFiles({qStringFromPath(tooLong)});
  EXPECT_TRUE(textAreaOf(form())->isEmpty()) << "cut, the path names no file";
  form().openDroppedFiles({qStringFromPath(fits)});
  EXPECT_EQ(textAreaOf(form())->text(), "fits");
}

// While a document opens or saves, a drop waits for the work and opens then, and
// F3, which only an empty text area takes, says why nothing happens.
TEST_F(Drops, ADropWaitsForTheDocumentsWorkAndF3SaysItIsStillBusy) {
  const std::string path = document("dropped.txt", "dropped");
  settings().writeString("fon1", "ab9", path);
  const QLabel& notice = *form().findChild<QLabel*>(u"busyNotice"_s);
  const struct {
    DocumentWork work;
    QString note;
  } cases[] = {{DocumentWork::Opening, u"Документ ещё открывается"_s},
               {DocumentWork::Saving, u"Документ ещё сохраняется"_s}};
  for (const auto& c : cases) {
    textAreaOf(form())->setText("");
    {
      const DocumentWorkScope busy(form().document(), c.work);
      form().openDroppedFiles({qStringFromPath(path)});
      partOf<QAction>(form(), u"openLastFileAction")->trigger();
      EXPECT_TRUE(textAreaOf(form())->isEmpty());
      EXPECT_FALSE(notice.isHidden());
      EXPECT_EQ(notice.text(), c.note);
    }
    EXPECT_TRUE(notice.isHidden()) << "the note goes with the work";
    QCoreApplication::processEvents();
    EXPECT_EQ(textAreaOf(form())->text(), "dropped");
    EXPECT_FALSE(textAreaOf(form())->isModified());
    EXPECT_TRUE(openAsksForAFile());
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

// Whatever is not a regular file (a device that never ends, a FIFO that would wait
// for a writer for ever) is refused unread by the open dialog, a drop and F3 alike:
// one message naming the file, and nothing on screen changes. The alarm turns a
// hang into a failure.
TEST_F(Drops, DevicesAndFifosGiveAMessageAndChangeNothing) {
  ::alarm(120);
  form().keys().takeKey(deriveKeyDigits("The quick brown fox jumps over the lazy dog 0123456789").key);
  const std::string zeroLink = workDir.file("zero.txt");
  ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
  const std::string fifoText = workDir.file("x.txt");
  const std::string fifoEncrypted = workDir.file("x.zek5");
  ASSERT_EQ(::mkfifo(fifoText.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(fifoEncrypted.c_str(), 0644), 0);

  enum class Way { TextOpenDialog, EncryptedOpenDialog, Drop, LastFile };
  const struct {
    const char* what;
    Way way;
    std::string path;
    const char* reason;
  } cases[] = {
      {"/dev/zero typed into the open dialog", Way::TextOpenDialog, "/dev/zero", "a device"},
      {"/dev/zero typed into the encrypted open dialog", Way::EncryptedOpenDialog, "/dev/zero", "a device"},
      {"FIFO x.txt in the open dialog", Way::TextOpenDialog, fifoText, "a named pipe (FIFO)"},
      {"FIFO x.zek5 in the encrypted open dialog", Way::EncryptedOpenDialog, fifoEncrypted, "a named pipe (FIFO)"},
      {"link to /dev/zero dropped", Way::Drop, zeroLink, "a device"},
      {"FIFO x.txt dropped", Way::Drop, fifoText, "a named pipe (FIFO)"},
      {"FIFO x.zek5 dropped", Way::Drop, fifoEncrypted, "a named pipe (FIFO)"},
      {"link to /dev/zero as the last file", Way::LastFile, zeroLink, "a device"},
      {"FIFO x.txt as the last file", Way::LastFile, fifoText, "a named pipe (FIFO)"},
      {"FIFO x.zek5 as the last file", Way::LastFile, fifoEncrypted, "a named pipe (FIFO)"},
  };
  const std::string onScreen = document("on-screen.txt", "on screen\r\ntext");
  const std::string empty = document("empty.txt", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The last file opens only on an empty text area.
    const std::string& shownFirst = c.way == Way::LastFile ? empty : onScreen;
    runGuarded([this, &shownFirst] { form().openTextFile(shownFirst); });
    textAreaOf(form())->setModified(true);
    const std::string text = textAreaOf(form())->text();
    const QString label = partOf<QLabel>(form(), u"fileNameLabel")->text();
    const std::string pathBefore = form().document().path();
    const std::optional<std::string> savePathBefore = form().document().savePath();
    const bool encryptedBefore = form().document().format().isEncrypted();
    dialogs.clearMessages();

    switch (c.way) {
    case Way::TextOpenDialog:
      dialogs.answerOpen(c.path);
      partOf<QAction>(form(), u"openTextFileAction")->trigger();
      break;
    case Way::EncryptedOpenDialog:
      dialogs.answerOpen(c.path);
      partOf<QAction>(form(), u"openEncryptedFileAction")->trigger();
      break;
    case Way::Drop:
      dropOnTextArea({c.path});
      break;
    case Way::LastFile:
      settings().writeString("fon1", "ab9", c.path);
      partOf<QAction>(form(), u"openLastFileAction")->trigger();
      break;
    }

    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Cannot open file \"" + c.path +
                                                           "\". Not a regular file: " + c.reason});
    EXPECT_EQ(textAreaOf(form())->text(), text);
    EXPECT_TRUE(textAreaOf(form())->isModified());
    EXPECT_EQ(partOf<QLabel>(form(), u"fileNameLabel")->text(), label);
    EXPECT_EQ(form().document().path(), pathBefore);
    EXPECT_EQ(form().document().savePath(), savePathBefore);
    EXPECT_EQ(form().document().format().isEncrypted(), encryptedBefore);
  }
  ::alarm(0);
}

using LastFile = Drops;

TEST_F(LastFile, F3OpensTheFileNamedInTheSettingsOnlyOnAnEmptyTextArea) {
  const std::string path = document("last.txt", "last document");
  settings().writeString("fon1", "ab9", path);
  showAndActivate();
  textAreaOf(form())->setText("on screen");
  QTest::keyClick(textAreaOf(form()), Qt::Key_F3);
  EXPECT_EQ(textAreaOf(form())->text(), "on screen");
  // It stops before reading the settings, so it keeps nothing of them: with the key
  // gone, F3 on an empty text area has no path to fall back to.
  ASSERT_TRUE(settings().deleteKey("fon1", "ab9"));
  textAreaOf(form())->setText("");
  QTest::keyClick(textAreaOf(form()), Qt::Key_F3);
  EXPECT_TRUE(textAreaOf(form())->isEmpty()) << "it stops before reading the settings";
  settings().writeString("fon1", "ab9", path);

  // A line break alone is text too.
  textAreaOf(form())->setText("\r\n");
  QTest::keyClick(textAreaOf(form()), Qt::Key_F3);
  EXPECT_EQ(textAreaOf(form())->text(), "\r\n");

  textAreaOf(form())->setText("");
  QTest::keyClick(textAreaOf(form()), Qt::Key_F3);
  EXPECT_EQ(textAreaOf(form())->text(), "last document");
  EXPECT_EQ(form().document().path(), path);
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(LastFile, AMissingOrUnopenableLastFileDoesNothingSilently) {
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"deleted", workDir.file("deleted.txt")},
      {"another extension", document("last.TXT", "upper")},
      {"a folder", workDir.path()},
  };
  for (const auto& c : cases) {
    settings().writeString("fon1", "ab9", c.path);
    partOf<QAction>(form(), u"openLastFileAction")->trigger();
    EXPECT_TRUE(textAreaOf(form())->isEmpty()) << c.what;
    EXPECT_EQ(form().document().path(), "") << c.what;
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(LastFile, WithoutTheKeyThePathHandedOverLastIsOpened) {
  // An earlier drop left its path in the hand-over.
  const std::string dropped = document("dropped.txt", "dropped");
  form().openDroppedFiles({qStringFromPath(dropped)});
  ASSERT_EQ(form().document().path(), dropped);
  textAreaOf(form())->setText("");
  partOf<QAction>(form(), u"openLastFileAction")->trigger();
  EXPECT_EQ(textAreaOf(form())->text(), "dropped");

  // With an empty hand-over (a program just started), nothing.
  startProgram();
  partOf<QAction>(form(), u"openLastFileAction")->trigger();
  EXPECT_TRUE(textAreaOf(form())->isEmpty());
  EXPECT_EQ(form().document().path(), "");
}

} // namespace
} // namespace scrivlet::testing
