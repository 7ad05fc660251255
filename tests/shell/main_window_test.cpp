/*
 * Checks the main window as it stands right after the start, without a settings file: its paths,
 * size, layout, menus and bookmark panel. The tests take the window from form() and find its parts
 * by object name. The working directory decides the program's paths at start-up, so a test that
 * needs another directory changes it before it first calls form(). One test goes on to write the
 * settings as a close would and reads the file back, which has to come after the check that the
 * start itself created none.
 */
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "platform/shape.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using MainWindowAtStart = MainWindowTest;

TEST_F(MainWindowAtStart, StartsWithTheDesignedValues) {
  MainWindow& f = form();
  const ProgramState& s = f.programState();
  EXPECT_FALSE(f.keys().hasKey());
  EXPECT_EQ(f.bookmarkedFilesWindow(), nullptr);
  // Searched for by name as well, so that a window created but not reported by the accessor would
  // be found.
  EXPECT_EQ(f.findChild<QWidget*>(u"BookmarkedFilesWindow"_s), nullptr);
  EXPECT_EQ(f.document().path(), "");
  // No save path is a missing value, not an empty string like path() above.
  EXPECT_EQ(f.document().savePath(), std::nullopt);
  EXPECT_FALSE(f.document().format().isEncrypted());
  // Editable, as at the last start; the interval of 3 seconds marked.
  EXPECT_FALSE(f.appearance().isReadOnly());
  EXPECT_FALSE(textAreaOf(f)->isReadOnlyMode());
  EXPECT_FALSE(f.appearance().isReadOnlyChangedSinceStart());
  EXPECT_EQ(f.autoScroll().intervalSeconds(), 3);
  EXPECT_TRUE(scrollIntervalAction(f, 3)->isChecked());

  EXPECT_EQ(s.programDir, workDir.path());
  EXPECT_EQ(s.settingsPath, workDir.file("Scrivlet.ini"));
  EXPECT_EQ(s.bookmarksPath, workDir.file("Bookmarks.ini"));
  EXPECT_FALSE(QFile::exists(qStringFromPath(s.settingsPath))) << "start-up must not create the settings file";

  // Nothing is handed over at start: Файл > Открыть asks for a file, and Последний
  // файл, which no settings file names, has no path to fall back to.
  EXPECT_TRUE(openAsksForAFile());
  // With no last file known, the command must leave both the text and the document's path empty.
  partOf<QAction>(f, u"openLastFileAction")->trigger();
  EXPECT_TRUE(textAreaOf(f)->isEmpty());
  EXPECT_EQ(f.document().path(), "");

  // No size was loaded (width and height 0), so the close writes the size; nor was
  // the window maximized (0), so an unmaximized close leaves that key out; the
  // read-only mode did not change, so it is left out too.
  f.writeSettingsAtClose();
  const IniFile written(s.settingsPath, SectionNames::CaseBlind);
  EXPECT_EQ(written.readString("fon1", "ab7", "<none>"), "715");
  EXPECT_EQ(written.readString("fon1", "ab8", "<none>"), "400");
  EXPECT_EQ(written.readString("fon1", "ab10", "<none>"), "<none>");
  EXPECT_EQ(written.readString("fon1", "red", "<none>"), "<none>");
  // The interval is written even though it is still the default, unlike the read-only key above.
  EXPECT_EQ(written.readString("fon1", "prok", "<none>"), "3");
}

TEST_F(MainWindowAtStart, ProgramDirIsTheWorkingDirectoryAtStartUp) {
  MainWindow& f = form();
  // A copy, so that it keeps the value from the start whatever happens to the program's state
  // later.
  const std::string atStart = f.programState().programDir;
  // Moves the working directory after the start; paths worked out on demand from the current
  // directory would now change.
  QDir::setCurrent(QDir::tempPath());
  EXPECT_EQ(f.programState().programDir, atStart);
  EXPECT_EQ(f.programState().settingsPath, atStart + "/Scrivlet.ini");
}

TEST_F(MainWindowAtStart, RootFolderGivesAnEmptyProgramDir) {
  // Has to come before form(), since the directory is read when the program starts.
  QDir::setCurrent(u"/"_s);
  MainWindow& f = form();
  // The program directory is kept without a closing slash and file names are added with one. For
  // the root this gives "" + "/Scrivlet.ini" = "/Scrivlet.ini"; a stored "/" would give two
  // slashes.
  EXPECT_EQ(f.programState().programDir, "");
  EXPECT_EQ(f.programState().settingsPath, "/Scrivlet.ini");
  EXPECT_EQ(f.programState().bookmarksPath, "/Bookmarks.ini");
}

TEST_F(MainWindowAtStart, LayoutAsDesigned) {
  MainWindow& f = form();
  f.showAtStart();
  // Visibility and size are meaningful only once the window is on the screen, so the checks wait
  // for that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.windowTitle(), u"Scrivlet"_s);
  EXPECT_EQ(f.size(), QSize(715, 400));
  EXPECT_EQ(f.minimumSize(), QSize(715, 400));
  EXPECT_FALSE(f.isMaximized());

  EXPECT_TRUE(textAreaOf(f)->isVisible());
  EXPECT_TRUE(textAreaOf(f)->isEmpty());
  EXPECT_FALSE(textAreaOf(f)->isReadOnly());
  EXPECT_EQ(textAreaOf(f)->scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(f.bookmarkPanel().isVisible());
  EXPECT_FALSE(partOf<QLabel>(f, u"savedIndicator")->isVisible());
  EXPECT_FALSE(partOf<Shape>(f, u"autoScrollDot")->isVisible());
  // The label carries its text from the start and is only hidden, so showing it is enough to tell
  // the user of a save.
  EXPECT_EQ(partOf<QLabel>(f, u"savedIndicator")->text(), u"ТЕКСТ СОХРАНЁН"_s);
  EXPECT_EQ(partOf<QLabel>(f, u"fileNameLabel")->text(), QString());

  // The bottom strip keeps its 17 pixels at any size.
  const auto* strip = f.findChild<QWidget*>(u"BottomStrip"_s);
  ASSERT_NE(strip, nullptr);
  for (const QSize size : {QSize(715, 400), QSize(1000, 700)}) {
    f.resize(size);
    // Runs the layout after the resize; without it the strip would still have its former geometry.
    QApplication::processEvents();
    EXPECT_EQ(strip->height(), 17);
    // QRect::bottom() is the last row inside the rectangle, so in a central widget 380 pixels high
    // the strip must end at 379.
    EXPECT_EQ(strip->geometry().bottom(), f.centralWidget()->height() - 1);
  }

  EXPECT_FALSE(f.autoScroll().isRunning());
  // The timer counts in milliseconds: the default of 3 seconds is 3000.
  EXPECT_EQ(f.autoScroll().timerInterval(), 3000);
  EXPECT_TRUE(partOf<QTimer>(f, u"keepAwakeTimer")->isActive());
  EXPECT_EQ(partOf<QTimer>(f, u"keepAwakeTimer")->interval(), 58000);
}

TEST_F(MainWindowAtStart, MenuAsDesigned) {
  MainWindow& f = form();
  QStringList barCaptions;
  for (QAction* action : f.menuBar()->actions()) {
    barCaptions << action->text();
  }
  EXPECT_EQ(barCaptions, (QStringList{u"Закладка"_s, u"Шифрование"_s, u"Формат"_s, u"Текст"_s, u"Последний файл"_s,
                                      u"Файл"_s, u"Авт. прокрутка"_s, u"Файлы с закладками"_s, u"Справка"_s}));

  // One row for each command: the action, its exact caption and its shortcut. An empty shortcut is
  // checked too, so a key given to such a command by mistake fails the test.
  struct Item {
    QAction* action;
    const char16_t* caption;
    QKeySequence shortcut;
  };
  const Item items[] = {
      {partOf<QAction>(f, u"toggleBookmarkPanelAction"), u"Закладка", Qt::Key_F2},
      {partOf<QAction>(f, u"showCodeWindowAction"), u"Код", {}},
      {partOf<QAction>(f, u"openEncryptedFileAction"), u"Открыть", {}},
      {partOf<QAction>(f, u"saveEncryptedFileAction"), u"Сохранить", {}},
      {partOf<QAction>(f, u"saveEncryptedFileAsAction"), u"Сохранить как", {}},
      {partOf<QAction>(f, u"chooseFontAction"), u"Шрифт", {}},
      {partOf<QAction>(f, u"chooseBackgroundColourAction"), u"Цвет", {}},
      {partOf<QAction>(f, u"toggleWordWrapAction"), u"Перенос по словам", Qt::Key_F7},
      {partOf<QAction>(f, u"selectAllTextAction"), u"Выделить текст", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {partOf<QAction>(f, u"toggleEditingAction"), u"Редактировать текст", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {partOf<QAction>(f, u"openLastFileAction"), u"Последний файл", Qt::Key_F3},
      {partOf<QAction>(f, u"openTextFileAction"), u"Открыть", {}},
      {partOf<QAction>(f, u"saveTextFileAction"), u"Сохранить", {}},
      {partOf<QAction>(f, u"saveTextFileAsAction"), u"Сохранить как", {}},
      {partOf<QAction>(f, u"toggleAutoScrollAction"), u"Прокрутка", Qt::Key_F4},
      {partOf<QAction>(f, u"showBookmarkedFilesAction"), u"Файлы с закладками", Qt::Key_F5},
      {partOf<QAction>(f, u"showHelpAction"), u"Справка", Qt::Key_F1},
  };
  for (const Item& item : items) {
    EXPECT_EQ(item.action->text(), QString::fromUtf16(item.caption));
    // The object name goes into the message because captions repeat: both the encryption and the
    // file menu have an item for opening and two for saving.
    EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.action->objectName().toStdString();
  }
  // The mark stands for editing allowed, the reverse of read-only, so it is set at the start.
  EXPECT_TRUE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
  EXPECT_FALSE(partOf<QAction>(f, u"toggleWordWrapAction")->isChecked());

  // An ASSERT, as the loop at the end looks up an item for each second from 1 to 15.
  ASSERT_EQ(partOf<QActionGroup>(f, u"scrollIntervalGroup")->actions().size(), 15);

  // At the minimum width every caption of the bar is shown, none behind the
  // overflow button.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Qt's own name for the button that a menu bar shows when its items do not fit. It must exist
  // but stay hidden.
  const auto* overflow = f.menuBar()->findChild<QWidget*>(u"qt_menubar_ext_button"_s);
  ASSERT_NE(overflow, nullptr);
  EXPECT_FALSE(overflow->isVisible());
  for (QAction* action : f.menuBar()->actions()) {
    EXPECT_LE(f.menuBar()->actionGeometry(action).right(), f.menuBar()->width()) << action->text().toStdString();
  }
  for (int seconds = 1; seconds <= 15; ++seconds) {
    QAction* item = scrollIntervalAction(f, seconds);
    EXPECT_EQ(item->objectName(), u"scrollInterval%1Action"_s.arg(seconds));
    // The item for 13 has no full stop after the unit while its neighbours do, as in "12 сек.";
    // the test holds to this exact wording.
    const QString expected = seconds == 13 ? u"13 сек"_s : u"%1 сек."_s.arg(seconds);
    EXPECT_EQ(item->text(), expected);
    // Exactly one item may be marked, the one for the default of 3 seconds.
    EXPECT_EQ(item->isChecked(), seconds == 3);
  }
}

TEST_F(MainWindowAtStart, BookmarkPanelControls) {
  MainWindow& f = form();
  EXPECT_EQ(f.bookmarkPanel().openButton()->caption(), u"Открыть"_s);
  EXPECT_EQ(f.bookmarkPanel().openButton()->toolTip(), u"Открыть закладку - F6"_s);
  EXPECT_EQ(f.bookmarkPanel().deleteButton()->caption(), u"Удалить"_s);
  EXPECT_EQ(f.bookmarkPanel().addButton()->caption(), u"Добавить закладку"_s);
  EXPECT_EQ(f.bookmarkPanel().list()->selectionMode(), QAbstractItemView::SingleSelection);
  // Without sorting, the bookmarks stay in the order in which the program puts them into the list.
  EXPECT_FALSE(f.bookmarkPanel().list()->isSortingEnabled());
  EXPECT_EQ(f.bookmarkPanel().minimumWidth(), 140);
}

} // namespace
} // namespace scrivlet::testing
