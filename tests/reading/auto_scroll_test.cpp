/*
 * Drives the automatic scroll through keys, menu actions and the component alone, checking the
 * caret, the dot and the marked interval. Most tests call scrollOneLine themselves in place of a
 * timer tick, so they need not wait; one lets the real timer run and another watches its remaining
 * time. A tick moves the caret only when the text area has the focus in the active window, so
 * tests that expect movement arrange that first.
 */
#include "bufferview/buffer_text_view.h"
#include "platform/shape.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <string>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

std::string numberedLines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) {
    text += "line " + std::to_string(line) + "\r\n";
  }
  return text;
}

// Hides scrivlet::AutoScroll within this namespace, so the test of the component alone writes that
// name in full.
class AutoScroll : public MainWindowTest {
protected:
  bool isScrolling() { return form().autoScroll().isRunning(); }
  // isHidden asks about the dot itself, where isVisible would be false for as long as the main
  // window is not shown, as in the interval test that never shows it.
  bool isDotShown() { return !partOf<Shape>(form(), u"autoScrollDot")->isHidden(); }

  /// The interval items that carry the check mark, as seconds.
  std::vector<int> checkedIntervals() {
    // Goes through all fifteen items and does not stop at the first mark, so comparing with a list
    // of one also proves that no second item is checked.
    std::vector<int> checked;
    for (int seconds = 1; seconds <= 15; ++seconds) {
      if (scrollIntervalAction(form(), seconds)->isChecked()) {
        checked.push_back(seconds);
      }
    }
    return checked;
  }

  void chooseInterval(int seconds) { scrollIntervalAction(form(), seconds)->trigger(); }
};

TEST_F(AutoScroll, F4SwitchesTheScrollOnlyOverText) {
  showAndActivate();
  MainWindow& f = form();
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());

  textAreaOf(f)->setText(numberedLines(3));
  f.bookmarkPanel().list()->setFocus();
  QTest::keyClick(f.bookmarkPanel().list(), Qt::Key_F4);
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  // Starting from the bookmark list must move the focus to the text, or the ticks that follow
  // would have no effect.
  EXPECT_TRUE(textAreaOf(f)->hasFocus());

  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());

  // Emptied while it runs, the text cannot stop the scroll until it holds text again.
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  textAreaOf(f)->setText("");
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  // A tick may still come while the text is empty; it has to leave it so.
  f.autoScroll().scrollOneLine();
  EXPECT_TRUE(textAreaOf(f)->isEmpty());
}

TEST_F(AutoScroll, TickMovesTheCaretOnlyWhileTheTextAreaHasTheFocus) {
  showAndActivate();
  MainWindow& f = form();
  f.bookmarkPanel().show();
  f.bookmarkPanel().list()->addItems({u"a"_s, u"b"_s, u"c"_s});
  // Row 0 of three leaves room to move down, so a tick that wrongly reached the list would show as
  // row 1.
  f.bookmarkPanel().list()->setCurrentRow(0);
  QWidget otherWindow;
  auto* otherField = new QLineEdit(&otherWindow);

  struct Case {
    const char* focus;
    QWidget* widget;
    int caretLineAfterTick;
  };
  // "another window" follows "text area", so that the text area is still the
  // focused control of the main window while the other window is active.
  const Case cases[] = {
      {"text area", textAreaOf(f), 3},
      {"another window", otherField, 2},
      {"bookmark list", f.bookmarkPanel().list(), 2},
      {"bookmark name", f.bookmarkPanel().nameField(), 2},
  };
  for (const Case& c : cases) {
    textAreaOf(f)->setText(numberedLines(6));
    textAreaOf(f)->putCaretOnLine(2);
    QWidget* window = c.widget->window();
    window->show();
    window->activateWindow();
    // The window system activates a window some time after the request. Without the wait, the tick
    // could come while the former window is still active.
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) << c.focus;
    c.widget->setFocus();
    f.autoScroll().scrollOneLine();
    EXPECT_EQ(textAreaOf(f)->caretLine(), c.caretLineAfterTick) << c.focus;
    EXPECT_EQ(f.bookmarkPanel().list()->currentRow(), 0) << c.focus;
    EXPECT_FALSE(textAreaOf(f)->isModified()) << c.focus;
  }
}

TEST_F(AutoScroll, TicksGoOnWithoutEffectAtTheLastLine) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("one\r\ntwo");
  textAreaOf(f)->putCaretOnLine(1);
  textAreaOf(f)->setFocus();
  f.autoScroll().scrollOneLine();
  f.autoScroll().scrollOneLine();
  EXPECT_EQ(textAreaOf(f)->caretLine(), 1);
  EXPECT_EQ(textAreaOf(f)->text(), "one\r\ntwo");
}

TEST_F(AutoScroll, TheRunningTimerMovesTheCaretInReadOnlyModeToo) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText(numberedLines(20));
  textAreaOf(f)->putCaretOnLine(0);
  QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(textAreaOf(f)->isReadOnly());
  // The shortest interval, chosen before the start, keeps the wait for real ticks to about two
  // seconds.
  chooseInterval(1);
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  ASSERT_TRUE(isScrolling());
  EXPECT_EQ(f.autoScroll().timerInterval(), 1000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return textAreaOf(f)->caretLine() >= 2; }, 10000));
  EXPECT_FALSE(textAreaOf(f)->isModified());
}

TEST_F(AutoScroll, ChoosingAnIntervalWhileOffDoesNotStartTheScroll) {
  MainWindow& f = form();
  // The interval before any choice is 3 seconds, and its item is marked from the start.
  EXPECT_EQ(checkedIntervals(), std::vector<int>{3});
  textAreaOf(f)->setText(numberedLines(3));
  chooseInterval(10);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());
  EXPECT_EQ(f.autoScroll().timerInterval(), 10000);
  EXPECT_EQ(f.autoScroll().intervalSeconds(), 10);
  EXPECT_EQ(checkedIntervals(), std::vector<int>{10});
}

TEST_F(AutoScroll, OnlyANewIntervalRestartsTheCount) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText(numberedLines(3));
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  ASSERT_TRUE(isScrolling());
  // After 600 of the 3000 ms about 2400 are left, below the limit of 2700. Had choosing 3 again
  // restarted the count, nearly 3000 would be left.
  QTest::qWait(600);
  chooseInterval(3);
  EXPECT_LT(f.autoScroll().remainingTime(), 2700) << "the interval in force must not restart the count";
  EXPECT_EQ(checkedIntervals(), std::vector<int>{3});

  chooseInterval(10);
  EXPECT_TRUE(isScrolling());
  EXPECT_GT(f.autoScroll().remainingTime(), 9000) << "a new interval starts counting afresh";
  EXPECT_EQ(checkedIntervals(), std::vector<int>{10});
}

TEST_F(AutoScroll, TheIntervalSurvivesARestartButTheScrollDoesNot) {
  {
    showAndActivate();
    MainWindow& f = form();
    textAreaOf(f)->setText(numberedLines(3));
    chooseInterval(13);
    QTest::keyClick(textAreaOf(f), Qt::Key_F4);
    ASSERT_TRUE(isScrolling());
    // With the flag down, the close has no changed text to deal with.
    textAreaOf(f)->setModified(false);
    ASSERT_TRUE(closeProgram());
  }
  MainWindow& f = startProgram();
  EXPECT_EQ(f.autoScroll().intervalSeconds(), 13);
  EXPECT_EQ(f.autoScroll().timerInterval(), 13000);
  EXPECT_EQ(checkedIntervals(), std::vector<int>{13});
  EXPECT_EQ(scrollIntervalAction(f, 13)->text(), u"13 сек"_s);
  // The scroll was running at the close, so this shows that only the interval is stored.
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());
}

TEST_F(AutoScroll, TheScrollGoesOnOverANewlyOpenedDocument) {
  writeBytes(workDir.file("next.txt"), numberedLines(8));
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText(numberedLines(3));
  QTest::keyClick(textAreaOf(f), Qt::Key_F4);
  ASSERT_TRUE(isScrolling());

  dialogs.answerOpen(workDir.file("next.txt"));
  f.openTextFile();
  ASSERT_EQ(textAreaOf(f)->text(), numberedLines(8));
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  textAreaOf(f)->setFocus();
  // The line is read instead of taken to be 0, so the check holds wherever opening puts the caret.
  const int before = textAreaOf(f)->caretLine();
  f.autoScroll().scrollOneLine();
  EXPECT_EQ(textAreaOf(f)->caretLine(), before + 1);
}

// The component alone, over a text area of its own: no main window.
TEST(AutoScrollAlone, RunsStepsAndReportsOverItsTextAreaWithoutAWindow) {
  BufferTextView textArea;
  scrivlet::AutoScroll scroll(textArea);
  std::vector<bool> running;
  std::vector<int> shown;
  QObject::connect(&scroll, &scrivlet::AutoScroll::runningChanged, [&running](bool on) { running.push_back(on); });
  QObject::connect(&scroll, &scrivlet::AutoScroll::intervalShown, [&shown](int seconds) { shown.push_back(seconds); });
  EXPECT_EQ(scroll.intervalSeconds(), 3);
  EXPECT_EQ(scroll.timerInterval(), 3000);

  scroll.toggle(); // an empty text neither starts nor stops it
  EXPECT_FALSE(scroll.isRunning());
  EXPECT_TRUE(running.empty());

  textArea.setText("one\r\ntwo\r\nthree\r\n", TextFileFormat{});
  textArea.show();
  QApplication::setActiveWindow(&textArea);
  // The tick below needs an active window, and activation may come later than the call that asks
  // for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&textArea));
  scroll.toggle();
  EXPECT_TRUE(scroll.isRunning());
  EXPECT_TRUE(textArea.hasFocus());
  scroll.scrollOneLine();
  EXPECT_EQ(textArea.caretLine(), 1);

  // Held back, the tick leaves the caret where it is.
  bool holding = true;
  // The condition is asked at each tick and captures the variable by reference, so changing
  // holding below takes effect without setting it again.
  scroll.holdBackWhile([&holding] { return holding; });
  scroll.scrollOneLine();
  EXPECT_EQ(textArea.caretLine(), 1);
  holding = false;
  scroll.scrollOneLine();
  EXPECT_EQ(textArea.caretLine(), 2);

  scroll.chooseInterval(9);
  EXPECT_EQ(scroll.intervalSeconds(), 9);
  EXPECT_EQ(scroll.timerInterval(), 9000);
  // A stored value outside 1 to 15 is kept but shows nothing and leaves the timer.
  scroll.restoreInterval(40);
  EXPECT_EQ(scroll.intervalSeconds(), 40);
  // 40 becomes the stored number of seconds, yet the timer keeps the 9000 ms of the last valid
  // choice.
  EXPECT_EQ(scroll.timerInterval(), 9000);
  scroll.toggle();
  EXPECT_FALSE(scroll.isRunning());
  // Three toggles but two signals: the first, over an empty text, changed nothing and so told
  // nothing.
  EXPECT_EQ(running, (std::vector<bool>{true, false}));
  // Only the choice of 9 is told; restoring 40 has no item to mark and sends no signal.
  EXPECT_EQ(shown, std::vector<int>{9});
}

} // namespace
} // namespace scrivlet::testing
