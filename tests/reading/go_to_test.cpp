// Where the reader is: the percentage in the bottom strip (the top line of the view
// over the number of lines less one) and Текст > Перейти (Ctrl+G), which takes a line
// number counted from 1 or a percentage and refuses anything else inside the dialog.

#include "documents/bottom_strip.h"
#include "platform/code_page.h"
#include "reading/go_to_dialog.h"
#include "reading/reading_place.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <string>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

TEST(ReadingPlace, PercentIsTheTopLineOverTheLinesLessOne) {
  struct Case {
    int topLine;
    int lineCount;
    bool endInSight;
    int percent;
  };
  const Case cases[] = {
      {0, 1001, false, 0},   {500, 1001, false, 50}, {450, 1001, false, 45}, {1000, 1001, false, 100},
      {4, 1001, false, 0},   {5, 1001, false, 1},    {970, 1001, true, 100}, {0, 2, false, 0},
      {1, 2, false, 100},    {0, 1, false, 0},       {0, 1, true, 0},        {0, 0, false, -1},
      {2000, 1001, false, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placePercent(c.topLine, c.lineCount, c.endInSight), c.percent)
        << c.topLine << " of " << c.lineCount << (c.endInSight ? ", end in sight" : "");
  }
}

TEST(ReadingPlace, APercentageGoesToTheLineThatShowsIt) {
  // With 2 lines only 0% and 100% can be shown, so short texts are checked just for a line within
  // range. From 101 lines on there is at least one step for each percent, and the way there and
  // back must give the same number.
  for (const int lineCount : {2, 101, 1000, 1001, 123457}) {
    for (int percent = 0; percent <= 100; ++percent) {
      const int line = lineAtPercent(percent, lineCount);
      ASSERT_GE(line, 0);
      ASSERT_LT(line, lineCount);
      if (lineCount > 100) {
        EXPECT_EQ(placePercent(line, lineCount, false), percent) << percent << "% of " << lineCount;
      }
    }
  }
  EXPECT_EQ(lineAtPercent(45, 1001), 450);
  EXPECT_EQ(lineAtPercent(100, 1001), 1000);
  EXPECT_EQ(lineAtPercent(50, 1), 0);
}

TEST(ReadingPlace, GoToTakesALineFromOneOrAPercentage) {
  struct Case {
    const char* input;
    int line; ///< from 0
  };
  // Results count from 0, so "1200" gives 1199. Percentages go over the lines less one: 45% of
  // 4999 is 2249.55, rounded to 2250. Spaces are dropped inside the number too, and leading zeros
  // do not matter.
  const Case cases[] = {
      {"1200", 1199}, {"1", 0},      {"5000", 4999}, {" 1 200 ", 1199}, {"45%", 2250},
      {"0%", 0},      {"100%", 4999}, {"45 %", 2250}, {"007", 6},
  };
  for (const Case& c : cases) {
    const GoToTarget target = goToTarget(QString::fromUtf8(c.input), 5000);
    EXPECT_EQ(target.line, std::optional<int>(c.line)) << c.input;
    EXPECT_TRUE(target.problem.isEmpty()) << c.input;
  }
}

TEST(ReadingPlace, GoToRefusesEverythingElseWithASentence) {
  struct Case {
    const char* input;
    const char* problemHolds;
  };
  // Three sentences are told apart: not a number, a line out of range, a percentage out of range.
  // A minus sign is read as a number and refused for its range, while a plus sign is not taken at
  // all. Twenty digits are more than an int holds, yet must still get the range sentence.
  const Case cases[] = {
      {"", "Введите номер строки"},
      {"   ", "Введите номер строки"},
      {"abc", "Введите номер строки"},
      {"12a", "Введите номер строки"},
      {"%", "Введите номер строки"},
      {"4,5%", "Введите номер строки"},
      {"+5", "Введите номер строки"},
      {"0", "строки с 1 по 5000"},
      {"5001", "строки с 1 по 5000"},
      {"-5", "строки с 1 по 5000"},
      {"99999999999999999999", "строки с 1 по 5000"},
      {"101%", "от 0 до 100"},
      {"-5%", "от 0 до 100"},
      {"99999999999999999999%", "от 0 до 100"},
  };
  for (const Case& c : cases) {
    const GoToTarget target = goToTarget(QString::fromUtf8(c.input), 5000);
    EXPECT_FALSE(target.line.has_value()) << c.input;
    EXPECT_TRUE(target.problem.contains(QString::fromUtf8(c.problemHolds))) << c.input << ": " << target.problem.toStdString();
  }
  // A text without lines has no valid range to name, so even "1" gets a sentence of its own.
  EXPECT_TRUE(goToTarget(u"1"_s, 0).problem.contains(u"нет строк"_s));
}

// The last line ends with CR LF as well. That break must not count as one more line: with 1000
// lines the tests below expect "1001" to be refused and the percentage to go over 999.
std::string numberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    text += "line " + std::to_string(line) + "\r\n";
  }
  return text;
}

// Drives the real window by keys and mouse and reads the results from the text area and the strip.
// Line numbers read from the text area count from 0, those typed into the dialog from 1.
class WhereAmI : public MainWindowTest {
protected:
  /// Shows the window with a text of 1000 lines ("line 1" to "line 1000").
  void showLongText() {
    showAndActivate();
    textAreaOf(form())->setText(numberedLines(1000));
    textAreaOf(form())->setFocus();
    // Lets pending events run, so that the view has settled before a test scrolls it or reads the
    // label.
    QCoreApplication::processEvents();
  }

  QString place() { return partOf<QLabel>(form(), u"placeLabel")->text(); }
  TextAreaProbe text() { return textAreaOf(form()); }
  int topLine() { return text().topVisibleLine(); }
  QScrollBar& scrollBar() { return *text().verticalScrollBar(); }
  BottomStrip& strip() { return *partOf<BottomStrip>(form(), u"BottomStrip"); }

  /// Ctrl+G, then act on the dialog; the dialog is the one named goToDialog.
  void goTo(const std::function<void(GoToDialog&)>& act) {
    bool asked = false;
    // The answer has to be in place before Ctrl+G is pressed, because the dialog is modal and
    // holds up the key click until it closes. A failed ASSERT in here leaves only the lambda, not
    // the test.
    dialogs.answerModal([&](QDialog& dialog) {
      asked = true;
      auto* goTo = qobject_cast<GoToDialog*>(&dialog);
      ASSERT_NE(goTo, nullptr);
      EXPECT_EQ(goTo->objectName(), u"goToDialog"_s);
      act(*goTo);
    });
    QTest::keyClick(text(), Qt::Key_G, Qt::ControlModifier);
    // Without this, a shortcut that opened nothing would skip the checks inside act and the test
    // would still pass.
    EXPECT_TRUE(asked);
  }

  // Clears the field first, since the dialog opens with a line number in it and a refused input
  // may still be there from the round before. An empty input therefore means OK on an empty field.
  static void answer(GoToDialog& dialog, const QString& input) {
    QLineEdit* field = partOf<QLineEdit>(dialog, u"goToField");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, input);
    QTest::mouseClick(partOf<QPushButton>(dialog, u"goToOkButton"), Qt::LeftButton);
  }
};

TEST_F(WhereAmI, IsTextGoToWithCtrlG) {
  QAction* action = partOf<QAction>(form(), u"goToAction");
  EXPECT_EQ(action->text(), u"Перейти"_s);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  EXPECT_TRUE(partOf<QMenu>(form(), u"textMenu")->actions().contains(action));
}

TEST_F(WhereAmI, TheStripShowsThePercentageAtTheStartMiddleAndEnd) {
  EXPECT_FALSE(partOf<QLabel>(form(), u"placeLabel")->isVisible()) << "nothing for an empty text";
  showLongText();
  EXPECT_EQ(place(), u"0%"_s);
  EXPECT_TRUE(partOf<QLabel>(form(), u"placeLabel")->isVisible());
  // Scrolled by the reader: line 500 of 1000 (499 from 0) at the top is 499/999.
  scrollBar().setValue(499);
  // 499/999 is 49.95 and rounds to 50; the percentage proves nothing unless the scroll really
  // brought this line to the top.
  ASSERT_EQ(topLine(), 499);
  EXPECT_EQ(place(), u"50%"_s);
  QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
  // The top line is now a viewful short of the last one, so 100% comes from the end being in
  // sight, not from the division.
  EXPECT_TRUE(text().isScrolledToEnd());
  EXPECT_EQ(place(), u"100%"_s);
  QTest::keyClick(text(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(place(), u"0%"_s);
  // The other labels of the strip are as they were.
  EXPECT_NE(partOf<QLabel>(form(), u"fileNameLabel"), nullptr);
  EXPECT_NE(partOf<QLabel>(form(), u"savedIndicator"), nullptr);
}

// The end is in sight here as well, but with the top line at 0 the strip must say 0% and not 100%.
// Emptying the text hides the label again.
TEST_F(WhereAmI, ATextThatFitsTheViewIsAtNoughtPercent) {
  showAndActivate();
  textAreaOf(form())->setText("only line");
  EXPECT_EQ(place(), u"0%"_s);
  textAreaOf(form())->setText("one\r\ntwo\r\nthree");
  EXPECT_EQ(place(), u"0%"_s);
  textAreaOf(form())->setText("");
  EXPECT_FALSE(partOf<QLabel>(form(), u"placeLabel")->isVisible());
}

TEST_F(WhereAmI, TheChapterTitleShowsBesideThePercentage) {
  showLongText();
  strip().showChapter(u"Глава 3. Возвращение"_s);
  EXPECT_EQ(place(), u"0% · Глава 3. Возвращение"_s);
  // Scrolling alone must renew the percentage and keep the title given before.
  scrollBar().setValue(499);
  EXPECT_EQ(place(), u"50% · Глава 3. Возвращение"_s);
  strip().showChapter(QString(300, u'Я'));
  EXPECT_TRUE(place().endsWith(u'…')) << "a long title is cut";
  EXPECT_LT(place().size(), 300);
  // An empty title takes the separating dot away with it.
  strip().showChapter({});
  EXPECT_EQ(place(), u"50%"_s);
}

TEST_F(WhereAmI, TheContentsChapterFollowsTheReaderIntoTheStrip) {
  showAndActivate();
  std::string book;
  for (const char* chapter : {"Глава 1", "Глава 2"}) {
    book += cp1251FromUtf8(chapter) + "\r\n\r\n";
    for (int line = 0; line < 300; ++line) {
      book += "Prose of the chapter, line " + std::to_string(line) + ".\r\n";
    }
    book += "\r\n";
  }
  text().setText(book);
  QListWidget* contents = partOf<QListWidget>(form(), u"contentsList");
  // Waits for the list and the label, as they may be filled only after setText has returned.
  QTRY_COMPARE(contents->count(), 2);
  QTRY_COMPARE(place(), u"0% · Глава 1"_s);
  text().showLineAtTop(304);
  EXPECT_TRUE(place().endsWith(u" · Глава 2"_s)) << place().toStdString();
}

TEST_F(WhereAmI, GoToALineOrAPercentagePutsItAtTheTopWithTheCaret) {
  showLongText();
  struct Case {
    const char* input;
    int line; ///< from 0
    const char* shown;
  };
  const Case cases[] = {{"500", 499, "50%"}, {"45%", 450, "45%"}, {"1", 0, "0%"}, {"100", 99, "10%"}};
  for (const Case& c : cases) {
    goTo([&](GoToDialog& dialog) {
      answer(dialog, QString::fromUtf8(c.input));
      EXPECT_FALSE(dialog.isVisible()) << c.input;
    });
    EXPECT_EQ(text().caretLine(), c.line) << c.input;
    EXPECT_EQ(topLine(), c.line) << c.input;
    EXPECT_EQ(place(), QString::fromUtf8(c.shown)) << c.input;
    EXPECT_TRUE(text().hasFocus()) << c.input;
  }
  EXPECT_FALSE(text().isModified());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(WhereAmI, WithWordWrapOnTheLineStillComesToTheTop) {
  showAndActivate();
  // Lines that take several screen lines each once wrapped.
  std::string text;
  for (int line = 1; line <= 400; ++line) {
    // The space in the middle gives the wrap a place to break, between two runs of 150 letters.
    text += "line " + std::to_string(line) + std::string(300, 'x').insert(150, " ") + " end\r\n";
  }
  textAreaOf(form())->setText(text);
  QTest::keyClick(textAreaOf(form()), Qt::Key_F7);
  ASSERT_TRUE(textAreaOf(form())->isWordWrapOn());
  // Goes down first and then up twice, so the line has to reach the top from both directions.
  for (const int target : {300, 120, 1}) {
    goTo([&](GoToDialog& dialog) { answer(dialog, QString::number(target)); });
    // The local string hides the fixture's text(), hence this->. Both numbers count lines of the
    // text, not the screen lines that wrapping makes of them.
    EXPECT_EQ(this->text().caretLine(), target - 1) << target;
    EXPECT_EQ(topLine(), target - 1) << target;
    EXPECT_EQ(place(), QString::number(placePercent(target - 1, 400, false)) + u'%') << target;
  }
}

TEST_F(WhereAmI, TheDialogOffersTheCaretLineCountedFromOne) {
  showLongText();
  text().putCaretOnLine(41);
  goTo([](GoToDialog& dialog) {
    EXPECT_EQ(partOf<QLineEdit>(dialog, u"goToField")->text(), u"42"_s);
    // The offered number is selected, so that typing replaces it.
    EXPECT_TRUE(partOf<QLineEdit>(dialog, u"goToField")->hasSelectedText());
    dialog.reject();
  });
  EXPECT_EQ(text().caretLine(), 41);
}

TEST_F(WhereAmI, BadInputIsExplainedInTheDialogWhichStaysOpen) {
  showLongText();
  scrollBar().setValue(200);
  text().putCaretOnLine(210);
  // Read after the caret is placed, since that may scroll the view too.
  const int top = topLine();
  // 1001 is the first number past the end of the 1000 lines.
  const QStringList inputs = {u""_s, u"abc"_s, u"0"_s, u"1001"_s, u"101%"_s, u"-5"_s};
  goTo([&](GoToDialog& dialog) {
    for (const QString& input : inputs) {
      answer(dialog, input);
      EXPECT_TRUE(dialog.isVisible()) << input.toStdString();
      EXPECT_FALSE(dialog.problem().isEmpty()) << input.toStdString();
      EXPECT_TRUE(partOf<QLabel>(dialog, u"goToProblem")->isVisible()) << input.toStdString();
      EXPECT_FALSE(dialog.chosenLine().has_value()) << input.toStdString();
    }
    // Typing again takes the sentence away; a good input then goes.
    typeText(partOf<QLineEdit>(dialog, u"goToField"), u"7"_s);
    EXPECT_TRUE(dialog.problem().isEmpty());
    // Closes the dialog, which no refused input has done; the caret and the view must be where
    // they were before it opened.
    dialog.reject();
  });
  EXPECT_EQ(text().caretLine(), 210);
  EXPECT_EQ(topLine(), top);
  EXPECT_TRUE(dialogs.messages().empty()) << "no message box";
}

} // namespace
} // namespace scrivlet::testing
