/*
 * Sends key clicks to the main window, its bookmark panel, the bookmarked-files window, the help
 * window and an unrelated window, and checks which of them answers. The fixture supplies the main
 * window through form() and scripts the dialogs. A modal script has to be set before the key that
 * opens the window, because that click returns only once the window has closed. F6Recorder sees
 * whether F6 arrives at a widget, and observe() takes a snapshot of the main window to show that a
 * key changed nothing.
 */
#include "bookmarks/files_window.h"
#include "platform/shape.h"
#include "shell/help_window.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

/// Records the F6 key events that reach a widget.
class F6Recorder final : public QObject {
public:
  // The filter is installed without taking ownership; Qt drops it by itself when either object is
  // destroyed, so a recorder on the stack needs no clean-up.
  explicit F6Recorder(QObject* watched) { watched->installEventFilter(this); }
  int count = 0;

protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    // QTest sends a ShortcutOverride ahead of the KeyPress, so one click can add more than one to
    // the count. The tests therefore compare with zero and not with a number of clicks.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6) {
        ++count;
      }
    }
    return false;
  }
};

const Qt::KeyboardModifiers kModifierSets[] = {
    Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
    Qt::ShiftModifier | Qt::ControlModifier,
};

// Each line ends with a CR LF pair, the last one too; prepareBookmark() expects the loaded
// document to count ten lines, so the final break must not add an eleventh.
std::string tenLines() {
  std::string text;
  for (int line = 0; line < 10; ++line) {
    text += "line " + std::to_string(line) + "\r\n";
  }
  return text;
}

using Shortcuts = MainWindowTest;

TEST_F(Shortcuts, F6WithTheBookmarkPanelHiddenReachesNothing) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("abc\r\ndef");
  textAreaOf(f)->setFocus();
  F6Recorder recorder(textAreaOf(f));
  for (const Qt::KeyboardModifiers modifiers : kModifierSets) {
    QTest::keyClick(textAreaOf(f), Qt::Key_F6, modifiers);
  }
  EXPECT_EQ(recorder.count, 0);
  EXPECT_EQ(textAreaOf(f)->text(), "abc\r\ndef");
  EXPECT_FALSE(textAreaOf(f)->isModified());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Shortcuts, F6IsSwallowedInTheBookmarkedFilesWindowToo) {
  showAndActivate();
  MainWindow& f = form();
  // Stands in for the bookmarked-files window: a window of the main window's.
  QWidget filesWindow(&f, Qt::Window);
  filesWindow.setObjectName(u"BookmarkedFilesWindow"_s);
  auto* list = new QListWidget(&filesWindow);
  filesWindow.show();
  filesWindow.activateWindow();
  // qWaitForWindowActive answers too early for a window that has a parent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &filesWindow; }));
  list->setFocus();
  F6Recorder recorder(list);
  for (const Qt::KeyboardModifiers modifiers : kModifierSets) {
    QTest::keyClick(list, Qt::Key_F6, modifiers);
  }
  EXPECT_EQ(recorder.count, 0);
}

// The counterpart of the two tests above: this window has no parent, so F6 must arrive. It also
// proves that the recorder does count, which gives their zeros a meaning.
TEST_F(Shortcuts, F6InAnotherWindowIsLeftAlone) {
  showAndActivate();
  QWidget other;
  auto* field = new QLineEdit(&other);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
  field->setFocus();
  F6Recorder recorder(field);
  QTest::keyClick(field, Qt::Key_F6);
  EXPECT_GT(recorder.count, 0);
}

class BookmarkShortcuts : public MainWindowTest {
protected:
  /// Opens a document of ten lines, shows the bookmark panel, adds the bookmark
  /// "mark" at line 6 with the panel's own Add, selects it and leaves the caret on
  /// line 1.
  void prepareBookmark() {
    writeBytes(workDir.file("book.txt"), tenLines());
    showAndActivate();
    MainWindow& f = form();
    dialogs.answerOpen(workDir.file("book.txt"));
    f.openTextFile();
    // A failed ASSERT leaves only this helper, not the calling test, which is why the callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(textAreaOf(f)->lineCount(), 10);
    f.toggleBookmarkPanel();
    ASSERT_FALSE(f.bookmarkPanel().isHidden());
    textAreaOf(f)->putCaretOnLine(6);
    f.bookmarkPanel().nameField()->setText(u"mark"_s);
    f.bookmarkPanel().addBookmark();
    ASSERT_TRUE(dialogs.messages().empty());
    textAreaOf(f)->putCaretOnLine(1);
    const QList<QListWidgetItem*> marks = f.bookmarkPanel().list()->findItems(u"mark"_s, Qt::MatchExactly);
    ASSERT_EQ(marks.size(), 1);
    f.bookmarkPanel().list()->setCurrentItem(marks.front());
  }
};

TEST_F(BookmarkShortcuts, ShiftF6WithThePanelShownOpensTheSelectedBookmark) {
  ASSERT_NO_FATAL_FAILURE(prepareBookmark());
  MainWindow& f = form();
  f.bookmarkPanel().list()->setFocus();
  QTest::keyClick(f.bookmarkPanel().list(), Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(textAreaOf(f)->caretLine(), 6);
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
  EXPECT_FALSE(textAreaOf(f)->isModified());
}

TEST_F(BookmarkShortcuts, F6InTheBookmarkedFilesWindowOpensTheMainWindowsBookmark) {
  ASSERT_NO_FATAL_FAILURE(prepareBookmark());
  MainWindow& f = form();
  QTest::keyClick(f.bookmarkPanel().list(), Qt::Key_F5);
  ASSERT_NE(f.bookmarkedFilesWindow(), nullptr);
  QWidget* filesWindow = f.bookmarkedFilesWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == filesWindow; }));
  // focusWidget() is null when nothing in the window has been given the focus; the click then goes
  // to the window itself.
  QTest::keyClick(filesWindow->focusWidget() ? filesWindow->focusWidget() : filesWindow, Qt::Key_F6);
  EXPECT_EQ(textAreaOf(f)->caretLine(), 6);
  EXPECT_EQ(f.bookmarkedFilesWindow(), filesWindow) << "F6 must not reach the bookmarked-files window";
  EXPECT_TRUE(filesWindow->isVisible());
}

TEST_F(Shortcuts, MenuShortcutsComeBeforeTheFocusedControl) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("one\r\ntwo");
  f.bookmarkPanel().show();
  f.bookmarkPanel().nameField()->setText(u"name"_s);
  f.bookmarkPanel().nameField()->setFocus();
  // The name field has a select-all of its own; the menu's Ctrl+A selects the
  // document instead.
  QTest::keyClick(f.bookmarkPanel().nameField(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
  // The text was set with CR LF but the selection comes back with a bare line feed, hence the
  // different expected string.
  EXPECT_EQ(textAreaOf(f)->selectedText(), u"one\ntwo"_s);
  EXPECT_FALSE(f.bookmarkPanel().nameField()->hasSelectedText());
}

/// What a main-window shortcut would visibly change.
struct Observed {
  bool panelShown;
  bool scrolling;
  bool wrapped;
  bool readOnly;
  bool selection;
  bool filesWindowOpen;
  friend bool operator==(const Observed&, const Observed&) = default;
};

Observed observe(const MainWindow& f) {
  // The values must stand in the order of the fields: all six are bool, so a swap would compile
  // and go unnoticed. isHidden() tells the panel's own state, whereas isVisible() would also
  // depend on the windows around it.
  return {!f.bookmarkPanel().isHidden(),        f.autoScroll().isRunning(),
          textAreaOf(f)->isWordWrapOn(),      textAreaOf(f)->isReadOnly(),
          textAreaOf(f)->hasSelection(), f.bookmarkedFilesWindow() != nullptr};
}

TEST_F(Shortcuts, NoMainWindowShortcutWhileTheHelpWindowIsOpen) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("one\r\ntwo\r\nthree");
  const Observed before = observe(f);
  const QKeyCombination keys[] = {
      Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7,
      Qt::ControlModifier | Qt::Key_A, Qt::ControlModifier | Qt::Key_R,
  };
  // Set only inside the script, so the check after F1 fails if the script never ran or the help
  // window never became active.
  bool helpWasOpen = false;
  dialogs.answerModal([&](QDialog& help) {
    help.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &help; }));
    helpWasOpen = true;
    auto* text = help.findChild<TextBox*>(u"helpText"_s);
    ASSERT_NE(text, nullptr);
    // The nine keys go both to the text box and to the window itself, since a shortcut could be
    // caught at either; the key's name is printed on a mismatch.
    for (const QKeyCombination key : keys) {
      QTest::keyClick(text, key.key(), key.keyboardModifiers());
      QTest::keyClick(&help, key.key(), key.keyboardModifiers());
      EXPECT_EQ(observe(f), before) << QKeySequence(key).toString().toStdString();
    }
    // Enter and Esc do not close it; the close box does.
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_TRUE(help.isVisible());
    help.close();
    EXPECT_FALSE(help.isVisible());
  });
  QTest::keyClick(textAreaOf(f), Qt::Key_F1);
  EXPECT_TRUE(helpWasOpen);
  // F1 was among the keys sent inside the help window, so a count of one shows that no second help
  // window opened.
  EXPECT_EQ(dialogs.modalCount(), 1);
  EXPECT_EQ(observe(f), before);

  // Back in the main window the shortcuts work again.
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  textAreaOf(f)->setFocus();
  // The control for the loop above: the keys there had to leave the main window as it was, and
  // here F7 has to switch word wrap on.
  QTest::keyClick(textAreaOf(f), Qt::Key_F7);
  EXPECT_TRUE(textAreaOf(f)->isWordWrapOn());
}

TEST_F(Shortcuts, EnterAndEscDoNotEndTheHelpWindowsModalLoop) {
  HelpWindow help(&form());
  bool stillOpen = false;
  // The zero timer fires once exec() runs its event loop, which lets the keys be sent while the
  // test itself waits in that call.
  QTimer::singleShot(0, &help, [&] {
    QTest::keyClick(help.m_helpText, Qt::Key_Escape);
    QTest::keyClick(help.m_helpText, Qt::Key_Return);
    QTest::keyClick(&help, Qt::Key_Escape);
    QTest::keyClick(&help, Qt::Key_Enter);
    stillOpen = help.isVisible();
    help.close();
  });
  // Guard: a broken test must not hang.
  QTimer::singleShot(10000, &help, [&] { help.done(QDialog::Rejected); });
  help.exec();
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(help.isVisible());
}

TEST_F(Shortcuts, HelpShowsTheFixedText) {
  // The help text, written out here independently: en dashes in lines 15 to 20,
  // hyphens in 21 to 23, blanks at line ends kept.
  const std::vector<QString> expected = {
      u""_s,
      u"Поместите \"Scrivlet\" в папку и выведите ярлык."_s,
      u"Программа предназначена для чтения и редактирования текстовых"_s,
      u"файлов. Перетащите файл в окно программы или откройте его."_s,
      u"Открытые файлы можно сохранить в зашифрованном или "_s,
      u" в обычном виде. Для зашифрованных файлов необходимо ввести "_s,
      u"код."_s,
      u"Во время чтения текста есть функция автоматической "_s,
      u"прокрутки текста, с выбранной  скоростью. В тексте можно делать "_s,
      u"закладки (Необходимо только выключить перенос по словам), "_s,
      u"открыв любую закладку, курсор окажется в нужном месте "_s,
      u"текста.  В программе имеется список файлов с закладками."_s,
      u""_s,
      u"Клавиши быстрого вызова:"_s,
      u"Справка \u2013 F1"_s,
      u"Закладка \u2013 F2"_s,
      u"Последний файл \u2013 F3"_s,
      u"Прокрутка \u2013 F4"_s,
      u"Файлы с закладками \u2013 F5"_s,
      u"Открыть закладку \u2013 F6"_s,
      u"Перенос по словам - F7"_s,
      u"Страница вперёд - Page Up"_s,
      u"Страница назад - Page Down"_s,
      u""_s,
  };
  HelpWindow help(&form());
  const QStringList lines = help.m_helpText->plainText().split(u'\n');
  // The 24 lines expected above, the version line at index 24 and six empty ones make 31. The
  // check is fatal because the indexing below relies on it.
  ASSERT_EQ(lines.size(), 31);
  for (std::size_t line = 0; line < expected.size(); ++line) {
    EXPECT_EQ(lines[static_cast<qsizetype>(line)], expected[line]) << "line " << line + 1;
  }
  EXPECT_EQ(lines[24], u"Scrivlet "_s + QStringLiteral(SCRIVLET_VERSION));
  for (qsizetype line = 25; line < 31; ++line) {
    EXPECT_EQ(lines[line], QString()) << "line " << line + 1;
  }

  EXPECT_EQ(help.windowTitle(), u"Справка"_s);
  EXPECT_EQ(help.size(), QSize(542, 366));
  EXPECT_EQ(help.minimumSize(), help.maximumSize());
  // The box ends at 533 of 542 across and at 358 of 366 down, which leaves 9 pixels on the right
  // and 8 below.
  EXPECT_EQ(help.m_helpText->geometry(), QRect(8, 8, 525, 350));
  EXPECT_EQ(help.palette().color(QPalette::Window), QColor(69, 231, 202));
  EXPECT_EQ(help.m_helpText->palette().color(QPalette::Base), QColor(27, 205, 174));
  EXPECT_EQ(help.m_helpText->palette().color(QPalette::Text), QColor(Qt::black));
  // The first line is empty: the text's background shows there.
  const QImage shown = help.m_helpText->viewport()->grab().toImage();
  // Row 2 lies within the first line of 16 pixel text, and the middle column keeps clear of a
  // caret at the left.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, 2), QColor(27, 205, 174));
  EXPECT_EQ(help.m_helpText->font().family(), u"Times New Roman"_s);
  EXPECT_EQ(help.m_helpText->font().pixelSize(), 16);
  EXPECT_TRUE(help.m_helpText->isWordWrapOn());
  EXPECT_EQ(help.m_helpText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(help.m_helpText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Shortcuts, TextTypedIntoTheHelpWindowIsGoneAtTheNextF1) {
  showAndActivate();
  MainWindow& f = form();
  QString fixedText;
  dialogs.answerModal([&](QDialog& help) {
    auto* text = help.findChild<TextBox*>(u"helpText"_s);
    ASSERT_NE(text, nullptr);
    fixedText = text->plainText();
    text->setFocus();
    // Selecting everything first makes the typed word replace the help text, so an edit kept for
    // the next time would show.
    text->selectAll();
    typeText(text, u"Заметка"_s);
    EXPECT_EQ(text->plainText(), u"Заметка"_s);
    help.close();
  });
  QTest::keyClick(textAreaOf(f), Qt::Key_F1);

  QString secondText;
  dialogs.answerModal([&](QDialog& help) {
    secondText = help.findChild<TextBox*>(u"helpText"_s)->plainText();
    help.close();
  });
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QTest::keyClick(textAreaOf(f), Qt::Key_F1);
  // Both strings start out empty, so the comparison below would hold even if neither script had
  // run; the count of two rules that out.
  EXPECT_EQ(dialogs.modalCount(), 2);
  EXPECT_EQ(secondText, fixedText);
}

} // namespace
} // namespace scrivlet::testing
