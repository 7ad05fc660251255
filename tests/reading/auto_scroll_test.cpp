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

class AutoScroll : public MainWindowTest {
protected:
  bool isScrolling() { return form().Timer1->isActive(); }
  bool isDotShown() { return !form().Shape1->isHidden(); }

  /// The interval items that carry the check mark, as seconds.
  std::vector<int> checkedIntervals() {
    std::vector<int> checked;
    for (int seconds = 1; seconds <= 15; ++seconds) {
      if (form().intervalItems[static_cast<std::size_t>(seconds - 1)]->isChecked()) {
        checked.push_back(seconds);
      }
    }
    return checked;
  }

  void chooseInterval(int seconds) { form().intervalItems[static_cast<std::size_t>(seconds - 1)]->trigger(); }
};

TEST_F(AutoScroll, F4SwitchesTheScrollOnlyOverText) {
  showAndActivate();
  TForm1& f = form();
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());

  f.Memo1->setText(numberedLines(3));
  f.ListBox1->setFocus();
  QTest::keyClick(f.ListBox1, Qt::Key_F4);
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  EXPECT_TRUE(f.Memo1->hasFocus());

  QTest::keyClick(f.Memo1, Qt::Key_F4);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());

  // Emptied while it runs, the text cannot stop the scroll until it holds text again.
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  f.Memo1->setText("");
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  f.Timer1Timer();
  EXPECT_TRUE(f.Memo1->isEmpty());
}

TEST_F(AutoScroll, TickMovesTheCaretOnlyWhileTheTextAreaHasTheFocus) {
  showAndActivate();
  TForm1& f = form();
  f.Panel3->show();
  f.ListBox1->addItems({u"a"_s, u"b"_s, u"c"_s});
  f.ListBox1->setCurrentRow(0);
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
      {"text area", f.Memo1, 3},
      {"another window", otherField, 2},
      {"bookmark list", f.ListBox1, 2},
      {"bookmark name", f.Edit1, 2},
  };
  for (const Case& c : cases) {
    f.Memo1->setText(numberedLines(6));
    f.Memo1->putCaretOnLine(2);
    QWidget* window = c.widget->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) << c.focus;
    c.widget->setFocus();
    f.Timer1Timer();
    EXPECT_EQ(f.Memo1->caretLine(), c.caretLineAfterTick) << c.focus;
    EXPECT_EQ(f.ListBox1->currentRow(), 0) << c.focus;
    EXPECT_FALSE(f.Memo1->isModified()) << c.focus;
  }
}

TEST_F(AutoScroll, TicksGoOnWithoutEffectAtTheLastLine) {
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText("one\r\ntwo");
  f.Memo1->putCaretOnLine(1);
  f.Memo1->setFocus();
  f.Timer1Timer();
  f.Timer1Timer();
  EXPECT_EQ(f.Memo1->caretLine(), 1);
  EXPECT_EQ(f.Memo1->text(), "one\r\ntwo");
}

TEST_F(AutoScroll, TheRunningTimerMovesTheCaretInReadOnlyModeToo) {
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText(numberedLines(20));
  f.Memo1->putCaretOnLine(0);
  QTest::keyClick(f.Memo1, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(f.Memo1->isReadOnly());
  chooseInterval(1);
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  ASSERT_TRUE(isScrolling());
  EXPECT_EQ(f.Timer1->interval(), 1000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.Memo1->caretLine() >= 2; }, 10000));
  EXPECT_FALSE(f.Memo1->isModified());
}

TEST_F(AutoScroll, ChoosingAnIntervalWhileOffDoesNotStartTheScroll) {
  TForm1& f = form();
  EXPECT_EQ(checkedIntervals(), std::vector<int>{3});
  f.Memo1->setText(numberedLines(3));
  chooseInterval(10);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());
  EXPECT_EQ(f.Timer1->interval(), 10000);
  EXPECT_EQ(f.state.ScrollSeconds, 10);
  EXPECT_EQ(checkedIntervals(), std::vector<int>{10});
}

TEST_F(AutoScroll, OnlyANewIntervalRestartsTheCount) {
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText(numberedLines(3));
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  ASSERT_TRUE(isScrolling());
  QTest::qWait(600);
  chooseInterval(3);
  EXPECT_LT(f.Timer1->remainingTime(), 2700) << "the interval in force must not restart the count";
  EXPECT_EQ(checkedIntervals(), std::vector<int>{3});

  chooseInterval(10);
  EXPECT_TRUE(isScrolling());
  EXPECT_GT(f.Timer1->remainingTime(), 9000) << "a new interval starts counting afresh";
  EXPECT_EQ(checkedIntervals(), std::vector<int>{10});
}

TEST_F(AutoScroll, TheIntervalSurvivesARestartButTheScrollDoesNot) {
  {
    showAndActivate();
    TForm1& f = form();
    f.Memo1->setText(numberedLines(3));
    chooseInterval(13);
    QTest::keyClick(f.Memo1, Qt::Key_F4);
    ASSERT_TRUE(isScrolling());
    f.Memo1->setModified(false);
    ASSERT_TRUE(closeProgram());
  }
  TForm1& f = startProgram();
  EXPECT_EQ(f.state.ScrollSeconds, 13);
  EXPECT_EQ(f.Timer1->interval(), 13000);
  EXPECT_EQ(checkedIntervals(), std::vector<int>{13});
  EXPECT_EQ(f.intervalItems[12]->text(), u"13 сек"_s);
  EXPECT_FALSE(isScrolling());
  EXPECT_FALSE(isDotShown());
}

TEST_F(AutoScroll, TheScrollGoesOnOverANewlyOpenedDocument) {
  writeBytes(workDir.file("next.txt"), numberedLines(8));
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText(numberedLines(3));
  QTest::keyClick(f.Memo1, Qt::Key_F4);
  ASSERT_TRUE(isScrolling());

  dialogs.answerOpen(workDir.file("next.txt"));
  f.mm14Click();
  ASSERT_EQ(f.Memo1->text(), numberedLines(8));
  EXPECT_TRUE(isScrolling());
  EXPECT_TRUE(isDotShown());
  f.Memo1->setFocus();
  const int before = f.Memo1->caretLine();
  f.Timer1Timer();
  EXPECT_EQ(f.Memo1->caretLine(), before + 1);
}

} // namespace
} // namespace scrivlet::testing
