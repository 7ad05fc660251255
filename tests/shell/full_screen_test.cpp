// Формат > Во весь экран (F11): the text in a centred column, the menu bar out of
// sight, every shortcut still at work, Esc stepping back (the find bar first), and
// the window as it was afterwards, its stored size never the full-screen one.
//
// The offscreen platform gives a full-screen window its screen's geometry, so the
// column can be measured; what a window manager does with the states (animations,
// a maximized window's restore size) is for the real-window journey.

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "reading/find_bar.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QtMath>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// Each line ends in CRLF, the last one too. The tests pass 300 when the text has to be far taller
// than the window, and 20 when any text will do.
std::string numberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    text += "line " + std::to_string(line) + " of a text long enough to be read in a column\r\n";
  }
  return text;
}

// The helpers that wait hold ASSERT macros, and a failed ASSERT returns only from the helper
// itself. Tests therefore wrap those calls in ASSERT_NO_FATAL_FAILURE; without it a test would run
// on against a window in the wrong state.
class FullScreen : public MainWindowTest {
protected:
  // Looked up by object name at each call, not kept, so it belongs to whichever window form()
  // returns at that moment. The loop that starts the program twice depends on this.
  QAction& action() { return *partOf<QAction>(form(), u"toggleFullScreenAction"); }
  FindBar& findBar() { return *partOf<FindBar>(form(), u"findBar"); }
  QWidget* focusTarget() { return textAreaOf(form()); }

  /// Shows the window unmaximized at a size and place of its own.
  void showAt(const QRect& geometry) {
    // The window is shown before it is given its geometry, and the wait lets the platform apply
    // it. The focus goes to the text last, so that the first pressKey() of a test lands there.
    showAndActivate();
    form().setGeometry(geometry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().geometry() == geometry; }));
    textAreaOf(form())->setFocus();
  }

  void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The target is chosen anew for each key, because the find bar and the menu bar move the focus
    // between presses. With no focused widget the key goes to the window itself.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form();
    QTest::keyClick(target, key, modifiers);
  }

  void waitForFullScreen(bool on) {
    // Waits for the window's own state, which can change later than the key press that asked for
    // it. The extra round of events afterwards delivers what the change has queued, such as a new
    // layout, before the caller measures anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().isFullScreen() == on; })) << "full screen " << on;
    QCoreApplication::processEvents();
  }

  // Opened anew at each call, so it shows the file as the program last left it on disk.
  IniFile settings() const { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }
};

// Larger than the window's minimum of 715 x 400, so the window can really take it, and different
// from the size at start, so coming back to it cannot be mistaken for a reset to the default.
const QRect kOwnGeometry(40, 30, 760, 450);

TEST_F(FullScreen, IsFormatFullScreenWithF11AndCheckable) {
  MainWindow& f = form();
  EXPECT_EQ(action().text(), u"Во весь экран"_s);
  EXPECT_EQ(action().shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(action().isCheckable());
  EXPECT_TRUE(partOf<QMenu>(f, u"formatMenu")->actions().contains(&action()));
}

TEST_F(FullScreen, ShowsACentredColumnAndLeavesTheWindowAsItWas) {
  ASSERT_NO_FATAL_FAILURE(showAt(kOwnGeometry));
  MainWindow& f = form();
  textAreaOf(f)->setText(numberedLines(300));
  // The bookmark panel is opened first so that the test can see it hidden in full screen and shown
  // again afterwards.
  f.bookmarkPanel().show();
  QCoreApplication::processEvents();
  // Taken with the panel open and the layout settled, and before F11, since it is what the width
  // after full screen is compared with.
  const int wholeWidth = textAreaOf(f)->viewport()->width();

  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  // isFullScreenOn() is the program's own mode and isFullScreen() the window's state. The helper
  // has waited for the second; the first is checked apart from it.
  EXPECT_TRUE(f.isFullScreenOn());
  EXPECT_TRUE(action().isChecked());
  EXPECT_EQ(f.geometry(), f.screen()->geometry());
  EXPECT_FALSE(f.menuBar()->isVisible());
  EXPECT_TRUE(f.bookmarkPanel().isHidden());
  // About seventy average characters of the text's font, in the middle; the sides are
  // the text area's own, in the text's background.
  const TextAreaProbe text = textAreaOf(f);
  // With an average character 7 pixels wide and a margin of 4, the column is 7 * 70 + 2 * 4 = 498
  // pixels.
  const int column = text.area().fontMetrics().averageCharWidth() * 70 + 2 * text.textMargin();
  const QRect viewport = text.viewport()->geometry();
  EXPECT_NEAR(viewport.width(), column, 1);
  // The scroll bar stays at the far right, so its width is taken off before the two sides are
  // compared. In a text area 800 wide with a bar of 14 and a column of 498, the viewport runs from
  // 144 to 641: the left side is 144 and the right one 799 - 14 - 641 = 144.
  const int right = text.area().contentsRect().right() - text.verticalScrollBar()->width() - viewport.right();
  // An odd number of spare pixels cannot be halved evenly, hence the tolerance.
  EXPECT_NEAR(viewport.left() - text.area().contentsRect().left(), right, 2);
  EXPECT_TRUE(text.autoFillBackground());
  EXPECT_EQ(text.area().backgroundRole(), QPalette::Base);

  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(false));
  EXPECT_FALSE(f.isFullScreenOn());
  EXPECT_FALSE(action().isChecked());
  // The wait gives the window time to go back; the comparison after it repeats the condition so
  // that a failure prints both geometries.
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.geometry() == kOwnGeometry; }));
  EXPECT_EQ(f.geometry(), kOwnGeometry);
  EXPECT_FALSE(f.isMaximized());
  EXPECT_TRUE(f.menuBar()->isVisible());
  EXPECT_FALSE(f.bookmarkPanel().isHidden());
  EXPECT_TRUE(QTest::qWaitFor([&] { return text.viewport()->width() == wholeWidth; }));
  EXPECT_EQ(text.viewport()->width(), wholeWidth);
  // The background fill belongs to full screen alone and has to be switched off with it.
  EXPECT_FALSE(text.autoFillBackground());
}

TEST_F(FullScreen, EndedByTheWindowManagerTheWindowComesBackToo) {
  ASSERT_NO_FATAL_FAILURE(showAt(kOwnGeometry));
  MainWindow& f = form();
  action().trigger();
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  // As a window manager's own key or menu would end it.
  f.setWindowState(Qt::WindowNoState);
  // Here the program has not asked for the change and has to notice it from the window, so the
  // wait is for the program's mode, not for the window state.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isFullScreenOn(); }));
  EXPECT_FALSE(action().isChecked());
  EXPECT_TRUE(f.menuBar()->isVisible());
  EXPECT_FALSE(textAreaOf(f)->autoFillBackground()) << "the column is gone";
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.geometry() == kOwnGeometry; }));
  // F11 then enters full screen again rather than leaving a state that has gone.
  textAreaOf(f)->setFocus();
  // This key also proves that the mode was reset: had the program still counted itself in full
  // screen, F11 would have tried to leave it and the wait below would fail.
  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  EXPECT_TRUE(f.isFullScreenOn());
}

TEST_F(FullScreen, AMaximizedWindowComesBackMaximized) {
  showAndActivate();
  MainWindow& f = form();
  f.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.isMaximized(); }));
  action().trigger();
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  action().trigger();
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(false));
  // Leaving full screen must not end in the normal state, so the maximized state is awaited
  // separately after the full-screen one has gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.isMaximized(); }));
  EXPECT_TRUE(f.menuBar()->isVisible());
}

TEST_F(FullScreen, ClosingInFullScreenStoresTheWindowItWillBeAgain) {
  struct Case {
    const char* what;
    bool maximized;
    // An empty optional would mean that the key must be missing: value_or() turns it into "none",
    // the same word readString() gives back for a key it does not find.
    std::optional<std::string> width; ///< ab7 after the close
    std::optional<std::string> height;
    std::optional<std::string> maximizedKey; ///< ab10 after the close
  };
  // Stored at start: 760 x 450, not maximized. Unchanged values are not written.
  const Case cases[] = {
      {"unmaximized, resized", false, "780", "500", "0"},
      {"maximized", true, "760", "450", "1"},
  };
  for (const Case& c : cases) {
    // Written anew for each case and before the start, so that the second case does not begin with
    // the 780 x 500 stored by the first.
    writeBytes(workDir.file("Scrivlet.ini"), "[fon1]\r\nab7=760\r\nab8=450\r\nab10=0\r\n");
    MainWindow& f = startProgram();
    showAndActivate();
    if (c.maximized) {
      f.showMaximized();
      ASSERT_TRUE(QTest::qWaitFor([&] { return f.isMaximized(); })) << c.what;
    } else {
      // Differs from the stored 760 x 450 in both directions, so the close has to write both keys.
      f.setGeometry(QRect(10, 10, 780, 500));
      ASSERT_TRUE(QTest::qWaitFor([&] { return f.size() == QSize(780, 500); })) << c.what;
    }
    action().trigger();
    ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
    // Guards the test itself: on a screen of exactly this size the stored values could not tell
    // the normal size from the full-screen one.
    ASSERT_NE(f.size(), QSize(780, 500));
    // Closed while still in full screen; the settings are read only after this has written them.
    ASSERT_TRUE(closeProgram()) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab7", "none"), c.width.value_or("none")) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab8", "none"), c.height.value_or("none")) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab10", "none"), c.maximizedKey.value_or("none")) << c.what;
  }
}

TEST_F(FullScreen, EscClosesTheFindBarFirstThenTheMenuBarThenLeaves) {
  ASSERT_NO_FATAL_FAILURE(showAt(kOwnGeometry));
  MainWindow& f = form();
  textAreaOf(f)->setText(numberedLines(20));
  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));

  pressKey(Qt::Key_F, Qt::ControlModifier);
  ASSERT_FALSE(findBar().isHidden());
  // Esc is sent to the focused widget, so the field must have the focus first, or the key would
  // not be tested from inside the find bar.
  ASSERT_TRUE(QTest::qWaitFor([&] { return findBar().field()->hasFocus(); }));
  pressKey(Qt::Key_Escape);
  EXPECT_TRUE(findBar().isHidden());
  // The focus has to return to the text, from where the next keys of this test are sent.
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
  EXPECT_TRUE(f.isFullScreenOn());

  pressKey(Qt::Key_F10);
  ASSERT_TRUE(f.menuBar()->isVisible());
  pressKey(Qt::Key_Escape);
  EXPECT_FALSE(f.menuBar()->isVisible());
  EXPECT_TRUE(f.isFullScreenOn());

  pressKey(Qt::Key_Escape);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(false));
  EXPECT_FALSE(f.isFullScreenOn());
  EXPECT_TRUE(f.menuBar()->isVisible());
  // Out of full screen, Esc is the find bar's alone again and leaves nothing else.
  pressKey(Qt::Key_Escape);
  // Both the mode and the window state are checked, as the extra Esc must not switch full screen
  // back on.
  EXPECT_FALSE(f.isFullScreenOn());
  EXPECT_FALSE(f.isFullScreen());
}

TEST_F(FullScreen, TheMenuBarComesBackAtTheTopEdgeAndWithF10OrAlt) {
  ASSERT_NO_FATAL_FAILURE(showAt(kOwnGeometry));
  MainWindow& f = form();
  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  ASSERT_FALSE(f.menuBar()->isVisible());

  pressKey(Qt::Key_F10);
  EXPECT_TRUE(f.menuBar()->isVisible());
  // F10 is a toggle: the second press hides the bar, which also gives the Alt steps below a hidden
  // bar to start from.
  pressKey(Qt::Key_F10);
  EXPECT_FALSE(f.menuBar()->isVisible());

  // Alt pressed and released alone shows it; Alt as part of a combination does not.
  QTest::keyPress(focusTarget(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(focusTarget(), Qt::Key_Alt);
  EXPECT_TRUE(f.menuBar()->isVisible());
  QTest::keyPress(focusTarget(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(focusTarget(), Qt::Key_Alt);
  EXPECT_FALSE(f.menuBar()->isVisible());
  // X arrives between the press and the release of Alt, so the release no longer counts as Alt
  // alone and the bar stays hidden.
  QTest::keyPress(focusTarget(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(focusTarget(), Qt::Key_X, Qt::AltModifier);
  QTest::keyRelease(focusTarget(), Qt::Key_Alt);
  EXPECT_FALSE(f.menuBar()->isVisible());

  // The pointer at the top edge of the screen.
  auto* edge = partOf<QWidget>(f, u"menuBarHotEdge");
  // The strip that notices the pointer must itself be visible, since a hidden widget gets no enter
  // events from a real pointer.
  ASSERT_TRUE(edge->isVisible());
  EXPECT_EQ(edge->geometry(), QRect(0, 0, f.width(), 2));
  // The point (5, 1) lies in the lower of the strip's two pixel rows. The event carries it in the
  // strip's, the window's and the screen's coordinates, and sendEvent() delivers it at once, so
  // the bar can be checked without waiting.
  QEnterEvent enter(QPointF(5, 1), edge->mapTo(&f, QPointF(5, 1)), edge->mapToGlobal(QPointF(5, 1)));
  QApplication::sendEvent(edge, &enter);
  EXPECT_TRUE(f.menuBar()->isVisible());
  // A command of the bar puts it out of sight again.
  emit f.menuBar()->triggered(partOf<QAction>(f, u"toggleWordWrapAction"));
  // Emitting the bar's signal does not by itself run the action, so the hiding is seen to follow
  // from the signal.
  EXPECT_FALSE(f.menuBar()->isVisible());
}

TEST_F(FullScreen, EveryShortcutWorksWhileTheMenuBarIsHidden) {
  writeBytes(workDir.file("last.txt"), "first\r\nsecond\r\nthird\r\n");
  // Both files have to exist before the window is first used, because the path of the last file,
  // ab9, is read at start.
  writeBytes(workDir.file("Scrivlet.ini"), "[fon1]\r\nab9=" + workDir.file("last.txt") + "\r\n");
  ASSERT_NO_FATAL_FAILURE(showAt(kOwnGeometry));
  MainWindow& f = form();
  pressKey(Qt::Key_F11);
  ASSERT_NO_FATAL_FAILURE(waitForFullScreen(true));
  ASSERT_FALSE(f.menuBar()->isVisible());

  struct Case {
    const char* what;
    QKeyCombination key;
    std::function<bool()> done;
  };
  // The order matters: F3 comes first because Ctrl+A needs a text to select, and Ctrl+F last
  // because it takes the focus from the text to the find field.
  const std::vector<Case> cases = {
      {"F3 opens the last file", Qt::Key_F3, [&] { return textAreaOf(f)->lineCount() == 3; }},
      {"F2 shows the bookmark panel", Qt::Key_F2, [&] { return !f.bookmarkPanel().isHidden(); }},
      {"F4 starts auto-scroll", Qt::Key_F4, [&] { return f.autoScroll().isRunning(); }},
      {"F7 turns word wrap on", Qt::Key_F7, [&] { return textAreaOf(f)->isWordWrapOn(); }},
      {"F8 turns night mode on", Qt::Key_F8, [&] { return f.appearance().isNightMode(); }},
      {"Ctrl+R makes the text read-only", Qt::ControlModifier | Qt::Key_R, [&] { return textAreaOf(f)->isReadOnly(); }},
      {"Ctrl+A selects the text", Qt::ControlModifier | Qt::Key_A,
       [&] { return textAreaOf(f)->hasSelection(); }},
      {"Ctrl+F shows the find bar", Qt::ControlModifier | Qt::Key_F, [&] { return !findBar().isHidden(); }},
  };
  for (const Case& c : cases) {
    // Each condition must be false beforehand, or a key that does nothing would pass.
    EXPECT_FALSE(c.done()) << c.what << " before the key";
    pressKey(c.key.key(), c.key.keyboardModifiers());
    EXPECT_TRUE(c.done()) << c.what;
  }
  // The commands that open a window.
  int helpShown = 0;
  // The answer is set up before the key, as the dialog is answered while the key press is still
  // being handled; the count is checked straight after it.
  dialogs.answerModal([&](QDialog& help) {
    helpShown += help.objectName() == u"HelpWindow"_s ? 1 : 0;
    help.reject();
  });
  pressKey(Qt::Key_F1);
  EXPECT_EQ(helpShown, 1) << "F1 shows the help";
  bool goToShown = false;
  dialogs.answerModal([&](QDialog& goTo) {
    goToShown = goTo.objectName() == u"goToDialog"_s;
    goTo.reject();
  });
  // Ctrl+F left the focus in the find bar, so it is put back on the text before the next shortcut.
  textAreaOf(f)->setFocus();
  pressKey(Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(goToShown) << "Ctrl+G asks where to go";
  pressKey(Qt::Key_F5);
  EXPECT_NE(f.bookmarkedFilesWindow(), nullptr) << "F5 shows the bookmarked files";
  EXPECT_TRUE(dialogs.messages().empty());
  // Checked at the end, so that none of the commands above may have brought the bar back or ended
  // full screen.
  EXPECT_FALSE(f.menuBar()->isVisible());
  EXPECT_TRUE(f.isFullScreenOn());
}

} // namespace
} // namespace scrivlet::testing
