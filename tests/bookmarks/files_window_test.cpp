// The bookmarked-files window: one at a time, its list read once when shown, Open
// by extension, Delete, and Enter and End taken before the list.

#include "bookmarks/files_window.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

QStringList listed(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row) {
    names << list->item(row)->text();
  }
  return names;
}

class FilesWindow : public MainWindowTest {
protected:
  IniFile store() { return IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames); }

  /// A document on disk with a section in the store.
  std::string bookmarkedDocument(const std::string& name, const std::string& text) {
    const std::string path = workDir.file(name);
    writeBytes(path, text);
    store().writeInteger(path, "end", 0);
    return path;
  }

  /// The main window shown and active, then F5: the files window open and active.
  TForm3& openFilesWindow() {
    if (!form().isVisible()) {
      form().show();
    }
    form().activateWindow();
    EXPECT_TRUE(waitUntilActive(&form()));
    QTest::keyClick(form().Memo1, Qt::Key_F5);
    TForm3* window = form().Form3;
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(waitUntilActive(window));
    return *window;
  }

  /// Waits until the window is the active one. (QTest's own wait counts a window
  /// as active while the main window it belongs to is.)
  static bool waitUntilActive(const QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
  }

  /// Lets the window that closed free itself.
  static void letClosedWindowsGo() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(FilesWindow, LayoutAsDesigned) {
  TForm3& window = openFilesWindow();
  EXPECT_EQ(window.windowTitle(), u"Файлы с закладками"_s);
  EXPECT_EQ(window.size(), QSize(600, 400));
  EXPECT_EQ(window.minimumSize(), QSize(600, 400));
  EXPECT_EQ(window.parentWidget(), &form()) << "owned by the main window";
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 232, 232));
  EXPECT_EQ(window.ListBox1->geometry(), QRect(0, 0, 592, 329));
  EXPECT_EQ(window.Panel3->geometry(), QRect(298, 335, 70, 25));
  EXPECT_EQ(window.Panel2->geometry(), QRect(410, 335, 70, 25));
  EXPECT_EQ(window.Panel1->geometry(), QRect(522, 335, 70, 25));
  EXPECT_EQ(window.Panel3->caption(), u"Открыть"_s);
  EXPECT_EQ(window.Panel3->toolTip(), u"Открыть файл - Enter"_s);
  EXPECT_EQ(window.Panel2->caption(), u"Удалить"_s);
  EXPECT_TRUE(window.Panel2->toolTip().isEmpty());
  EXPECT_EQ(window.Panel1->caption(), u"Закрыть"_s);
  EXPECT_EQ(window.Panel1->toolTip(), u"Закрыть список - End"_s);
  for (PanelButton* panel : {window.Panel1, window.Panel2, window.Panel3}) {
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 255, 255));
  }
  // Open and Delete look pressed while held; Close never does.
  QTest::mousePress(window.Panel3, Qt::LeftButton);
  EXPECT_EQ(window.Panel3->bevelOuter(), Bevel::Lowered);
  QTest::mouseRelease(window.Panel3, Qt::RightButton);
  QTest::mousePress(window.Panel1, Qt::RightButton);
  EXPECT_EQ(window.Panel1->bevelOuter(), Bevel::Raised);
  QTest::mouseRelease(window.Panel1, Qt::RightButton);

  // The list and the buttons follow the window.
  window.resize(800, 500);
  EXPECT_EQ(window.ListBox1->geometry(), QRect(0, 0, 792, 429));
  EXPECT_EQ(window.Panel1->geometry(), QRect(722, 435, 70, 25));
}

TEST_F(FilesWindow, AnEmptyStoreShowsAnEmptyListWhereEnterAndDeleteDoNothing) {
  TForm3& window = openFilesWindow();
  EXPECT_TRUE(form().state.FilesWindowOpen);
  EXPECT_EQ(window.ListBox1->count(), 0);
  EXPECT_EQ(window.ListBox1->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(QApplication::focusWidget(), window.ListBox1);
  QTest::keyClick(window.ListBox1, Qt::Key_Return);
  QTest::mouseClick(window.Panel2, Qt::LeftButton);
  QTest::mouseClick(window.Panel3, Qt::LeftButton);
  EXPECT_EQ(form().Form3, &window) << "still open";
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(fileExists(workDir.file("Bookmarks.ini")));
}

TEST_F(FilesWindow, TheFirstEntryIsSelectedAndEnterOpensIt) {
  const std::string first = bookmarkedDocument("first.txt", "first document");
  const std::string second = bookmarkedDocument("second.txt", "second document");
  TForm3& window = openFilesWindow();
  EXPECT_EQ(listed(window.ListBox1), (QStringList{qStringFromPath(first), qStringFromPath(second)}));
  ASSERT_EQ(window.ListBox1->selectedItems().size(), 1);
  EXPECT_EQ(window.ListBox1->currentRow(), 0);
  EXPECT_EQ(QApplication::focusWidget(), window.ListBox1);

  QTest::keyClick(window.ListBox1, Qt::Key_Enter);
  EXPECT_EQ(form().Memo1->text(), "first document");
  EXPECT_EQ(form().state.CurrentFile, first);
  EXPECT_FALSE(form().state.OpenPending);
  EXPECT_TRUE(waitUntilActive(&form())) << "the main window comes to the front";
  EXPECT_EQ(form().Form3, &window) << "the files window stays open";

  // The button opens the selected entry in the same way.
  window.ListBox1->setCurrentRow(1);
  QTest::mouseClick(window.Panel3, Qt::LeftButton);
  EXPECT_EQ(form().Memo1->text(), "second document");
}

TEST_F(FilesWindow, OpenByExtensionAndAMissingFile) {
  const std::string gone = workDir.file("gone.txt");
  store().writeInteger(gone, "end", 0);
  const std::string upper = bookmarkedDocument("upper.TXT", "upper");
  TForm3& window = openFilesWindow();
  form().Memo1->setText("on screen");

  // A listed document that no longer exists: told, and it stays listed and stored.
  window.ListBox1->setCurrentRow(0);
  QTest::keyClick(window.ListBox1, Qt::Key_Return);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Этого файла нет"});
  EXPECT_EQ(window.ListBox1->count(), 2);
  EXPECT_TRUE(store().sectionExists(gone));
  EXPECT_EQ(form().state.PendingPath, gone);

  // Another extension (".TXT" is not ".txt") opens nothing.
  window.ListBox1->setCurrentRow(1);
  QTest::keyClick(window.ListBox1, Qt::Key_Return);
  EXPECT_EQ(form().Memo1->text(), "on screen");
  EXPECT_FALSE(form().state.OpenPending);
  EXPECT_EQ(form().state.PendingPath, upper);
  EXPECT_EQ(dialogs.messages().size(), 1U);
}

TEST_F(FilesWindow, OpenDoesNothingWhileATransformRuns) {
  bookmarkedDocument("first.txt", "first document");
  TForm3& window = openFilesWindow();
  {
    const DocumentBusyScope busy(form());
    QTest::keyClick(window.ListBox1, Qt::Key_Return);
  }
  EXPECT_TRUE(form().Memo1->isEmpty());
  EXPECT_FALSE(form().state.OpenPending);
}

TEST_F(FilesWindow, DeleteErasesTheSectionAndLeavesNoSelection) {
  const std::string first = bookmarkedDocument("first.txt", "first");
  const std::string second = bookmarkedDocument("second.txt", "second");
  TForm3& window = openFilesWindow();
  QTest::mouseClick(window.Panel2, Qt::LeftButton);
  EXPECT_EQ(listed(window.ListBox1), QStringList{qStringFromPath(second)});
  EXPECT_TRUE(window.ListBox1->selectedItems().isEmpty());
  EXPECT_FALSE(store().sectionExists(first));
  EXPECT_TRUE(fileExists(first)) << "only the bookmarks go";

  // With nothing selected, Delete and Enter do nothing.
  QTest::mouseClick(window.Panel2, Qt::LeftButton);
  QTest::keyClick(window.ListBox1, Qt::Key_Return);
  EXPECT_EQ(window.ListBox1->count(), 1);
  EXPECT_TRUE(store().sectionExists(second));
  EXPECT_TRUE(form().Memo1->isEmpty());
}

TEST_F(FilesWindow, F5BringsTheOpenWindowForwardWithoutReadingTheStoreAgain) {
  bookmarkedDocument("first.txt", "first");
  TForm3& window = openFilesWindow();
  bookmarkedDocument("second.txt", "second");

  // The main window's keys work while the files window is active: F2 opens the
  // bookmark panel, F5 comes back to this window.
  ASSERT_TRUE(form().Panel3->isHidden());
  QTest::keyClick(window.ListBox1, Qt::Key_F2);
  EXPECT_FALSE(form().Panel3->isHidden());
  QTest::keyClick(window.ListBox1, Qt::Key_F5);
  EXPECT_EQ(form().Form3, &window);
  EXPECT_EQ(window.ListBox1->count(), 1);

  form().activateWindow();
  ASSERT_TRUE(waitUntilActive(&form()));
  QTest::keyClick(form().Memo1, Qt::Key_F5);
  EXPECT_EQ(form().Form3, &window) << "never a second window";
  EXPECT_EQ(form().findChildren<TForm3*>().size(), 1);
  EXPECT_TRUE(waitUntilActive(&window));
  EXPECT_EQ(window.ListBox1->count(), 1);

  // Once closed, the next F5 reads the store afresh.
  window.close();
  letClosedWindowsGo();
  EXPECT_EQ(openFilesWindow().ListBox1->count(), 2);
}

TEST_F(FilesWindow, EndClosesTheWindowWhateverTheModifiers) {
  bookmarkedDocument("first.txt", "first");
  bookmarkedDocument("second.txt", "second");
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                Qt::KeyboardModifiers(Qt::ControlModifier),
                                                Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    TForm3& window = openFilesWindow();
    const QPointer<TForm3> alive(&window);
    QTest::keyClick(window.ListBox1, Qt::Key_End, modifiers);
    EXPECT_EQ(form().Form3, nullptr) << modifiers;
    EXPECT_FALSE(form().state.FilesWindowOpen) << modifiers;
    letClosedWindowsGo();
    EXPECT_TRUE(alive.isNull()) << "the window frees itself";
  }
  // The close box and the Close button close it in the same way.
  openFilesWindow().close();
  EXPECT_FALSE(form().state.FilesWindowOpen);
  letClosedWindowsGo();
  QTest::mouseClick(openFilesWindow().Panel1, Qt::LeftButton);
  EXPECT_FALSE(form().state.FilesWindowOpen);
}

TEST_F(FilesWindow, ALongPathCanBeScrolledIntoView) {
  const std::string folder = workDir.file(std::string(120, 'd'));
  ASSERT_TRUE(QDir().mkpath(qStringFromPath(folder)));
  const std::string path = folder + "/" + std::string(100, 'f') + ".txt";
  writeBytes(path, "long");
  store().writeInteger(path, "end", 0);
  TForm3& window = openFilesWindow();
  QListWidget* list = window.ListBox1;
  const QScrollBar* bar = list->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int textWidth = list->fontMetrics().horizontalAdvance(qStringFromPath(path));
  EXPECT_GE(bar->maximum() + list->viewport()->width(), textWidth) << "the end of the path comes into view";
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 16);
}

} // namespace
} // namespace scrivlet::testing
