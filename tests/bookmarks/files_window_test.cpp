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
  BookmarkedFilesWindow& openFilesWindow() {
    if (!form().isVisible()) {
      form().show();
    }
    form().activateWindow();
    EXPECT_TRUE(waitUntilActive(&form()));
    QTest::keyClick(textAreaOf(form()), Qt::Key_F5);
    BookmarkedFilesWindow* window = form().bookmarkedFilesWindow();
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
  BookmarkedFilesWindow& window = openFilesWindow();
  EXPECT_EQ(window.windowTitle(), u"Файлы с закладками"_s);
  EXPECT_EQ(window.size(), QSize(600, 400));
  EXPECT_EQ(window.minimumSize(), QSize(600, 400));
  EXPECT_EQ(window.parentWidget(), &form()) << "owned by the main window";
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 232, 232));
  EXPECT_EQ(window.m_fileList->geometry(), QRect(0, 0, 592, 329));
  EXPECT_EQ(window.m_openFileButton->geometry(), QRect(298, 335, 70, 25));
  EXPECT_EQ(window.m_forgetFileButton->geometry(), QRect(410, 335, 70, 25));
  EXPECT_EQ(window.m_closeButton->geometry(), QRect(522, 335, 70, 25));
  EXPECT_EQ(window.m_openFileButton->caption(), u"Открыть"_s);
  EXPECT_EQ(window.m_openFileButton->toolTip(), u"Открыть файл - Enter"_s);
  EXPECT_EQ(window.m_forgetFileButton->caption(), u"Удалить"_s);
  EXPECT_TRUE(window.m_forgetFileButton->toolTip().isEmpty());
  EXPECT_EQ(window.m_closeButton->caption(), u"Закрыть"_s);
  EXPECT_EQ(window.m_closeButton->toolTip(), u"Закрыть список - End"_s);
  for (PanelButton* panel : {window.m_closeButton, window.m_forgetFileButton, window.m_openFileButton}) {
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 255, 255));
  }
  // Open and Delete look pressed while held; Close never does.
  QTest::mousePress(window.m_openFileButton, Qt::LeftButton);
  EXPECT_EQ(window.m_openFileButton->bevelOuter(), Bevel::Lowered);
  QTest::mouseRelease(window.m_openFileButton, Qt::RightButton);
  QTest::mousePress(window.m_closeButton, Qt::RightButton);
  EXPECT_EQ(window.m_closeButton->bevelOuter(), Bevel::Raised);
  QTest::mouseRelease(window.m_closeButton, Qt::RightButton);

  // The list and the buttons follow the window.
  window.resize(800, 500);
  EXPECT_EQ(window.m_fileList->geometry(), QRect(0, 0, 792, 429));
  EXPECT_EQ(window.m_closeButton->geometry(), QRect(722, 435, 70, 25));
}

TEST_F(FilesWindow, AnEmptyStoreShowsAnEmptyListWhereEnterAndDeleteDoNothing) {
  BookmarkedFilesWindow& window = openFilesWindow();
  EXPECT_EQ(form().bookmarkedFilesWindow(), &window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.m_fileList->count(), 0);
  EXPECT_EQ(window.m_fileList->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(QApplication::focusWidget(), window.m_fileList);
  QTest::keyClick(window.m_fileList, Qt::Key_Return);
  QTest::mouseClick(window.m_forgetFileButton, Qt::LeftButton);
  QTest::mouseClick(window.m_openFileButton, Qt::LeftButton);
  EXPECT_EQ(form().bookmarkedFilesWindow(), &window) << "still open";
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(fileExists(workDir.file("Bookmarks.ini")));
}

TEST_F(FilesWindow, TheFirstEntryIsSelectedAndEnterOpensIt) {
  const std::string first = bookmarkedDocument("first.txt", "first document");
  const std::string second = bookmarkedDocument("second.txt", "second document");
  BookmarkedFilesWindow& window = openFilesWindow();
  EXPECT_EQ(listed(window.m_fileList), (QStringList{qStringFromPath(first), qStringFromPath(second)}));
  ASSERT_EQ(window.m_fileList->selectedItems().size(), 1);
  EXPECT_EQ(window.m_fileList->currentRow(), 0);
  EXPECT_EQ(QApplication::focusWidget(), window.m_fileList);

  QTest::keyClick(window.m_fileList, Qt::Key_Enter);
  EXPECT_EQ(textAreaOf(form())->text(), "first document");
  EXPECT_EQ(form().document().path(), first);
  EXPECT_TRUE(openAsksForAFile());
  EXPECT_TRUE(waitUntilActive(&form())) << "the main window comes to the front";
  EXPECT_EQ(form().bookmarkedFilesWindow(), &window) << "the files window stays open";

  // The button opens the selected entry in the same way.
  window.m_fileList->setCurrentRow(1);
  QTest::mouseClick(window.m_openFileButton, Qt::LeftButton);
  EXPECT_EQ(textAreaOf(form())->text(), "second document");
}

TEST_F(FilesWindow, OpenByExtensionAndAMissingFile) {
  const std::string gone = workDir.file("gone.txt");
  store().writeInteger(gone, "end", 0);
  const std::string upper = bookmarkedDocument("upper.TXT", "upper");
  BookmarkedFilesWindow& window = openFilesWindow();
  textAreaOf(form())->setText("on screen");

  // A listed document that no longer exists: told, and it stays listed and stored.
  window.m_fileList->setCurrentRow(0);
  QTest::keyClick(window.m_fileList, Qt::Key_Return);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Этого файла нет"});
  EXPECT_EQ(window.m_fileList->count(), 2);
  EXPECT_TRUE(store().sectionExists(gone));
  // Its path is handed over all the same: once the file is back, Последний файл,
  // whose key the settings lack, falls back to it.
  writeBytes(gone, "back again");
  textAreaOf(form())->setText("");
  partOf<QAction>(form(), u"openLastFileAction")->trigger();
  EXPECT_EQ(textAreaOf(form())->text(), "back again");
  textAreaOf(form())->setText("on screen");

  // Another extension (".TXT" is not ".txt") opens nothing.
  window.m_fileList->setCurrentRow(1);
  QTest::keyClick(window.m_fileList, Qt::Key_Return);
  EXPECT_EQ(textAreaOf(form())->text(), "on screen");
  EXPECT_TRUE(openAsksForAFile());
  // Its path is the one handed over now, and Последний файл does not open ".TXT"
  // either: it no longer falls back to gone.txt.
  textAreaOf(form())->setText("");
  partOf<QAction>(form(), u"openLastFileAction")->trigger();
  EXPECT_TRUE(textAreaOf(form())->isEmpty());
  EXPECT_EQ(dialogs.messages().size(), 1U);
}

TEST_F(FilesWindow, OpenDoesNothingWhileATransformRuns) {
  bookmarkedDocument("first.txt", "first document");
  BookmarkedFilesWindow& window = openFilesWindow();
  {
    const DocumentWorkScope busy(form().document(), DocumentWork::Opening);
    QTest::keyClick(window.m_fileList, Qt::Key_Return);
  }
  EXPECT_TRUE(textAreaOf(form())->isEmpty());
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(FilesWindow, DeleteErasesTheSectionAndLeavesNoSelection) {
  const std::string first = bookmarkedDocument("first.txt", "first");
  const std::string second = bookmarkedDocument("second.txt", "second");
  BookmarkedFilesWindow& window = openFilesWindow();
  QTest::mouseClick(window.m_forgetFileButton, Qt::LeftButton);
  EXPECT_EQ(listed(window.m_fileList), QStringList{qStringFromPath(second)});
  EXPECT_TRUE(window.m_fileList->selectedItems().isEmpty());
  EXPECT_FALSE(store().sectionExists(first));
  EXPECT_TRUE(fileExists(first)) << "only the bookmarks go";

  // With nothing selected, Delete and Enter do nothing.
  QTest::mouseClick(window.m_forgetFileButton, Qt::LeftButton);
  QTest::keyClick(window.m_fileList, Qt::Key_Return);
  EXPECT_EQ(window.m_fileList->count(), 1);
  EXPECT_TRUE(store().sectionExists(second));
  EXPECT_TRUE(textAreaOf(form())->isEmpty());
}

TEST_F(FilesWindow, F5BringsTheOpenWindowForwardWithoutReadingTheStoreAgain) {
  bookmarkedDocument("first.txt", "first");
  BookmarkedFilesWindow& window = openFilesWindow();
  bookmarkedDocument("second.txt", "second");

  // The main window's keys work while the files window is active: F2 opens the
  // bookmark panel, F5 comes back to this window.
  ASSERT_TRUE(form().bookmarkPanel().isHidden());
  QTest::keyClick(window.m_fileList, Qt::Key_F2);
  EXPECT_FALSE(form().bookmarkPanel().isHidden());
  QTest::keyClick(window.m_fileList, Qt::Key_F5);
  EXPECT_EQ(form().bookmarkedFilesWindow(), &window);
  EXPECT_EQ(window.m_fileList->count(), 1);

  form().activateWindow();
  ASSERT_TRUE(waitUntilActive(&form()));
  QTest::keyClick(textAreaOf(form()), Qt::Key_F5);
  EXPECT_EQ(form().bookmarkedFilesWindow(), &window) << "never a second window";
  EXPECT_EQ(form().findChildren<BookmarkedFilesWindow*>().size(), 1);
  EXPECT_TRUE(waitUntilActive(&window));
  EXPECT_EQ(window.m_fileList->count(), 1);

  // Once closed, the next F5 reads the store afresh.
  window.close();
  letClosedWindowsGo();
  EXPECT_EQ(openFilesWindow().m_fileList->count(), 2);
}

TEST_F(FilesWindow, EndClosesTheWindowWhateverTheModifiers) {
  bookmarkedDocument("first.txt", "first");
  bookmarkedDocument("second.txt", "second");
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                Qt::KeyboardModifiers(Qt::ControlModifier),
                                                Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    BookmarkedFilesWindow& window = openFilesWindow();
    const QPointer<BookmarkedFilesWindow> alive(&window);
    QTest::keyClick(window.m_fileList, Qt::Key_End, modifiers);
    EXPECT_EQ(form().bookmarkedFilesWindow(), nullptr) << modifiers;
    const BookmarkedFilesWindow* const live = alive.data();
    EXPECT_TRUE(live == nullptr || live->isHidden()) << modifiers;
    letClosedWindowsGo();
    EXPECT_TRUE(alive.isNull()) << "the window frees itself";
  }
  // The close box and the Close button close it in the same way.
  BookmarkedFilesWindow& closedByTheBox = openFilesWindow();
  closedByTheBox.close();
  EXPECT_EQ(form().bookmarkedFilesWindow(), nullptr);
  EXPECT_TRUE(closedByTheBox.isHidden());
  letClosedWindowsGo();
  BookmarkedFilesWindow& closedByTheButton = openFilesWindow();
  QTest::mouseClick(closedByTheButton.m_closeButton, Qt::LeftButton);
  EXPECT_EQ(form().bookmarkedFilesWindow(), nullptr);
  EXPECT_TRUE(closedByTheButton.isHidden());
}

TEST_F(FilesWindow, ALongPathCanBeScrolledIntoView) {
  const std::string folder = workDir.file(std::string(120, 'd'));
  ASSERT_TRUE(QDir().mkpath(qStringFromPath(folder)));
  const std::string path = folder + "/" + std::string(100, 'f') + ".txt";
  writeBytes(path, "long");
  store().writeInteger(path, "end", 0);
  BookmarkedFilesWindow& window = openFilesWindow();
  QListWidget* list = window.m_fileList;
  const QScrollBar* bar = list->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int textWidth = list->fontMetrics().horizontalAdvance(qStringFromPath(path));
  EXPECT_GE(bar->maximum() + list->viewport()->width(), textWidth) << "the end of the path comes into view";
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 16);
}

} // namespace
} // namespace scrivlet::testing
