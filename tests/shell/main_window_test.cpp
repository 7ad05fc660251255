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

using MainWindow = MainWindowTest;

TEST_F(MainWindow, StartsWithTheDesignedValues) {
  TForm1& f = form();
  const ProgramState& s = f.state;
  EXPECT_TRUE(s.KeyMissing);
  EXPECT_FALSE(s.FilesWindowOpen);
  EXPECT_EQ(s.CurrentFile, "");
  EXPECT_EQ(s.SavePath, "");
  EXPECT_FALSE(s.HasSavePath);
  EXPECT_FALSE(s.SaveToKnownPath);
  EXPECT_FALSE(s.IsEncrypted);
  EXPECT_EQ(s.PendingPath, "");
  EXPECT_FALSE(s.OpenPending);
  EXPECT_EQ(s.CloseAnswer, CloseReply::None);
  EXPECT_FALSE(s.ReadOnlyMode);
  EXPECT_FALSE(s.ReadOnlyAtStart);
  EXPECT_EQ(s.WindowWidth, 0);
  EXPECT_EQ(s.WindowHeight, 0);
  EXPECT_EQ(s.WasMaximized, 0);
  EXPECT_EQ(s.ScrollSeconds, 3);

  EXPECT_EQ(s.ProgramDir, workDir.path());
  EXPECT_EQ(s.SettingsPath, workDir.file("Scrivlet.ini"));
  EXPECT_EQ(s.BookmarksPath, workDir.file("Bookmarks.ini"));
  EXPECT_FALSE(QFile::exists(qStringFromPath(s.SettingsPath))) << "start-up must not create the settings file";
}

TEST_F(MainWindow, ProgramDirIsTheWorkingDirectoryAtStartUp) {
  TForm1& f = form();
  const std::string atStart = f.state.ProgramDir;
  QDir::setCurrent(QDir::tempPath());
  EXPECT_EQ(f.state.ProgramDir, atStart);
  EXPECT_EQ(f.state.SettingsPath, atStart + "/Scrivlet.ini");
}

TEST_F(MainWindow, RootFolderGivesAnEmptyProgramDir) {
  QDir::setCurrent(u"/"_s);
  TForm1& f = form();
  EXPECT_EQ(f.state.ProgramDir, "");
  EXPECT_EQ(f.state.SettingsPath, "/Scrivlet.ini");
  EXPECT_EQ(f.state.BookmarksPath, "/Bookmarks.ini");
}

TEST_F(MainWindow, LayoutAsDesigned) {
  TForm1& f = form();
  f.showAtStart();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.windowTitle(), u"Scrivlet"_s);
  EXPECT_EQ(f.size(), QSize(715, 400));
  EXPECT_EQ(f.minimumSize(), QSize(715, 400));
  EXPECT_FALSE(f.isMaximized());

  EXPECT_TRUE(f.Memo1->isVisible());
  EXPECT_TRUE(f.Memo1->isEmpty());
  EXPECT_FALSE(f.Memo1->isReadOnly());
  EXPECT_EQ(f.Memo1->scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(f.Panel3->isVisible());
  EXPECT_FALSE(f.Label4->isVisible());
  EXPECT_FALSE(f.Shape1->isVisible());
  EXPECT_EQ(f.Label4->text(), u"ТЕКСТ СОХРАНЁН"_s);
  EXPECT_EQ(f.Label3->text(), QString());

  // The bottom strip keeps its 17 pixels at any size.
  const auto* strip = f.findChild<QWidget*>(u"BottomStrip"_s);
  ASSERT_NE(strip, nullptr);
  for (const QSize size : {QSize(715, 400), QSize(1000, 700)}) {
    f.resize(size);
    QApplication::processEvents();
    EXPECT_EQ(strip->height(), 17);
    EXPECT_EQ(strip->geometry().bottom(), f.centralWidget()->height() - 1);
  }

  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_EQ(f.Timer1->interval(), 3000);
  EXPECT_TRUE(f.Timer2->isActive());
  EXPECT_EQ(f.Timer2->interval(), 58000);
}

TEST_F(MainWindow, MenuAsDesigned) {
  TForm1& f = form();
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
      {f.mm1, u"Закладка", Qt::Key_F2},
      {f.mm3, u"Код", {}},
      {f.mm4, u"Открыть", {}},
      {f.mm5, u"Сохранить", {}},
      {f.mm6, u"Сохранить как", {}},
      {f.mm8, u"Шрифт", {}},
      {f.mm9, u"Цвет", {}},
      {f.mm10, u"Перенос по словам", Qt::Key_F7},
      {f.mm21, u"Выделить текст", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {f.mm22, u"Редактировать текст", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {f.mm12, u"Последний файл", Qt::Key_F3},
      {f.mm14, u"Открыть", {}},
      {f.mm15, u"Сохранить", {}},
      {f.mm16, u"Сохранить как", {}},
      {f.mm18, u"Прокрутка", Qt::Key_F4},
      {f.mm20, u"Файлы с закладками", Qt::Key_F5},
      {f.mm23, u"Справка", Qt::Key_F1},
  };
  for (const Item& item : items) {
    EXPECT_EQ(item.action->text(), QString::fromUtf16(item.caption));
    EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.action->objectName().toStdString();
  }
  EXPECT_TRUE(f.mm22->isChecked());
  EXPECT_FALSE(f.mm10->isChecked());

  ASSERT_EQ(f.intervalGroup->actions().size(), 15);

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
    QAction* item = f.intervalItems[static_cast<std::size_t>(seconds - 1)];
    EXPECT_EQ(item->objectName(), u"mm%1c"_s.arg(seconds));
    const QString expected = seconds == 13 ? u"13 сек"_s : u"%1 сек."_s.arg(seconds);
    EXPECT_EQ(item->text(), expected);
    EXPECT_EQ(item->isChecked(), seconds == 3);
  }
}

TEST_F(MainWindow, BookmarkPanelControls) {
  TForm1& f = form();
  EXPECT_EQ(f.Panel5->caption(), u"Открыть"_s);
  EXPECT_EQ(f.Panel5->toolTip(), u"Открыть закладку - F6"_s);
  EXPECT_EQ(f.Panel6->caption(), u"Удалить"_s);
  EXPECT_EQ(f.Panel7->caption(), u"Добавить закладку"_s);
  EXPECT_EQ(f.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(f.ListBox1->isSortingEnabled());
  EXPECT_EQ(f.Panel3->minimumWidth(), 140);
}

} // namespace
} // namespace scrivlet::testing
