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
  const ProgramState& s = f.state;
  EXPECT_FALSE(f.keys().hasKey());
  EXPECT_EQ(f.bookmarkedFilesWindow(), nullptr);
  EXPECT_EQ(f.findChild<QWidget*>(u"BookmarkedFilesWindow"_s), nullptr);
  EXPECT_EQ(f.document().path(), "");
  EXPECT_EQ(f.document().savePath(), std::nullopt);
  EXPECT_FALSE(f.document().format().isEncrypted());
  // Editable, as at the last start; the interval of 3 seconds marked.
  EXPECT_FALSE(f.appearance().isReadOnly());
  EXPECT_FALSE(textAreaOf(f)->isReadOnlyMode());
  EXPECT_FALSE(f.appearance().isReadOnlyChangedSinceStart());
  EXPECT_EQ(f.autoScroll().intervalSeconds(), 3);
  EXPECT_TRUE(f.m_scrollIntervalActions[2]->isChecked());

  EXPECT_EQ(s.programDir, workDir.path());
  EXPECT_EQ(s.settingsPath, workDir.file("Scrivlet.ini"));
  EXPECT_EQ(s.bookmarksPath, workDir.file("Bookmarks.ini"));
  EXPECT_FALSE(QFile::exists(qStringFromPath(s.settingsPath))) << "start-up must not create the settings file";

  // Nothing is handed over at start: Файл > Открыть asks for a file, and Последний
  // файл, which no settings file names, has no path to fall back to.
  EXPECT_TRUE(openAsksForAFile());
  f.m_openLastFileAction->trigger();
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
  EXPECT_EQ(written.readString("fon1", "prok", "<none>"), "3");
}

TEST_F(MainWindowAtStart, ProgramDirIsTheWorkingDirectoryAtStartUp) {
  MainWindow& f = form();
  const std::string atStart = f.state.programDir;
  QDir::setCurrent(QDir::tempPath());
  EXPECT_EQ(f.state.programDir, atStart);
  EXPECT_EQ(f.state.settingsPath, atStart + "/Scrivlet.ini");
}

TEST_F(MainWindowAtStart, RootFolderGivesAnEmptyProgramDir) {
  QDir::setCurrent(u"/"_s);
  MainWindow& f = form();
  EXPECT_EQ(f.state.programDir, "");
  EXPECT_EQ(f.state.settingsPath, "/Scrivlet.ini");
  EXPECT_EQ(f.state.bookmarksPath, "/Bookmarks.ini");
}

TEST_F(MainWindowAtStart, LayoutAsDesigned) {
  MainWindow& f = form();
  f.showAtStart();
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
  EXPECT_FALSE(f.m_savedIndicator->isVisible());
  EXPECT_FALSE(f.m_autoScrollDot->isVisible());
  EXPECT_EQ(f.m_savedIndicator->text(), u"ТЕКСТ СОХРАНЁН"_s);
  EXPECT_EQ(f.m_fileNameLabel->text(), QString());

  // The bottom strip keeps its 17 pixels at any size.
  const auto* strip = f.findChild<QWidget*>(u"BottomStrip"_s);
  ASSERT_NE(strip, nullptr);
  for (const QSize size : {QSize(715, 400), QSize(1000, 700)}) {
    f.resize(size);
    QApplication::processEvents();
    EXPECT_EQ(strip->height(), 17);
    EXPECT_EQ(strip->geometry().bottom(), f.centralWidget()->height() - 1);
  }

  EXPECT_FALSE(f.autoScroll().isRunning());
  EXPECT_EQ(f.autoScroll().timerInterval(), 3000);
  EXPECT_TRUE(f.m_keepAwakeTimer->isActive());
  EXPECT_EQ(f.m_keepAwakeTimer->interval(), 58000);
}

TEST_F(MainWindowAtStart, MenuAsDesigned) {
  MainWindow& f = form();
  QStringList barCaptions;
  for (QAction* action : f.menuBar()->actions()) {
    barCaptions << action->text();
  }
  EXPECT_EQ(barCaptions, (QStringList{u"Закладка"_s, u"Шифрование"_s, u"Формат"_s, u"Текст"_s, u"Последний файл"_s,
                                      u"Файл"_s, u"Авт. прокрутка"_s, u"Файлы с закладками"_s, u"Справка"_s}));

  struct Item {
    QAction* action;
    const char16_t* caption;
    QKeySequence shortcut;
  };
  const Item items[] = {
      {f.m_toggleBookmarkPanelAction, u"Закладка", Qt::Key_F2},
      {f.m_showCodeWindowAction, u"Код", {}},
      {f.m_openEncryptedFileAction, u"Открыть", {}},
      {f.m_saveEncryptedFileAction, u"Сохранить", {}},
      {f.m_saveEncryptedFileAsAction, u"Сохранить как", {}},
      {f.m_chooseFontAction, u"Шрифт", {}},
      {f.m_chooseBackgroundColourAction, u"Цвет", {}},
      {f.m_toggleWordWrapAction, u"Перенос по словам", Qt::Key_F7},
      {f.m_selectAllTextAction, u"Выделить текст", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {f.m_toggleEditingAction, u"Редактировать текст", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {f.m_openLastFileAction, u"Последний файл", Qt::Key_F3},
      {f.m_openTextFileAction, u"Открыть", {}},
      {f.m_saveTextFileAction, u"Сохранить", {}},
      {f.m_saveTextFileAsAction, u"Сохранить как", {}},
      {f.m_toggleAutoScrollAction, u"Прокрутка", Qt::Key_F4},
      {f.m_showBookmarkedFilesAction, u"Файлы с закладками", Qt::Key_F5},
      {f.m_showHelpAction, u"Справка", Qt::Key_F1},
  };
  for (const Item& item : items) {
    EXPECT_EQ(item.action->text(), QString::fromUtf16(item.caption));
    EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.action->objectName().toStdString();
  }
  EXPECT_TRUE(f.m_toggleEditingAction->isChecked());
  EXPECT_FALSE(f.m_toggleWordWrapAction->isChecked());

  ASSERT_EQ(f.m_scrollIntervalGroup->actions().size(), 15);

  // At the minimum width every caption of the bar is shown, none behind the
  // overflow button.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const auto* overflow = f.menuBar()->findChild<QWidget*>(u"qt_menubar_ext_button"_s);
  ASSERT_NE(overflow, nullptr);
  EXPECT_FALSE(overflow->isVisible());
  for (QAction* action : f.menuBar()->actions()) {
    EXPECT_LE(f.menuBar()->actionGeometry(action).right(), f.menuBar()->width()) << action->text().toStdString();
  }
  for (int seconds = 1; seconds <= 15; ++seconds) {
    QAction* item = f.m_scrollIntervalActions[static_cast<std::size_t>(seconds - 1)];
    EXPECT_EQ(item->objectName(), u"scrollInterval%1Action"_s.arg(seconds));
    const QString expected = seconds == 13 ? u"13 сек"_s : u"%1 сек."_s.arg(seconds);
    EXPECT_EQ(item->text(), expected);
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
  EXPECT_FALSE(f.bookmarkPanel().list()->isSortingEnabled());
  EXPECT_EQ(f.bookmarkPanel().minimumWidth(), 140);
}

} // namespace
} // namespace scrivlet::testing
