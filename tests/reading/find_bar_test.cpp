// Текст > Найти (Ctrl+F): the find bar above the bottom strip. Case-blind for
// Cyrillic (Ё/ё included) and Latin, Enter and Shift+Enter, going round the ends,
// the pale red field when nothing is found, Esc back to the text, read-only mode
// and word wrap; and that it changes nothing in the document.

#include "bufferview/buffer_text_view.h"
#include "platform/code_page.h"
#include "reading/find_bar.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

#include <QApplication>

#include <optional>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

const QColor kNoMatchColour(255, 204, 204);

class FindBarTest : public MainWindowTest {
protected:
  /// Puts text (UTF-8, lines joined by CR LF) in the text area as an open would.
  void putText(const std::string& utf8) { textAreaOf(form())->setText(cp1251FromUtf8(utf8)); }

  /// Shows the window and opens the find bar with Ctrl+F from the text area.
  void openFindBar() {
    showAndActivate();
    textAreaOf(form())->setFocus();
    QTest::keyClick(textAreaOf(form()), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar().field()->hasFocus(); }));
  }

  FindBar& bar() { return *partOf<FindBar>(form(), u"findBar"); }
  QLineEdit& field() { return *bar().field(); }

  /// Types the word into the field, one key at a time, replacing what it held.
  void typeWord(const QString& word) {
    field().selectAll();
    QTest::keyClick(&field(), Qt::Key_Delete);
    typeText(&field(), word);
  }

  void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&field(), Qt::Key_Return, modifiers);
  }

  QString selected() { return textAreaOf(form())->selectedText(); }
  int selectionLine() { return textAreaOf(form())->caretLine(); }
  int selectionColumn() { return static_cast<int>(textAreaOf(form())->caretColumn()); }
  bool fieldIsPaleRed() { return field().palette().color(QPalette::Base) == kNoMatchColour; }
};

TEST_F(FindBarTest, IsTextFindWithCtrlFAndSitsAboveTheBottomStrip) {
  MainWindow& f = form();
  ASSERT_NE(partOf<QAction>(f, u"findAction"), nullptr);
  EXPECT_EQ(partOf<QAction>(f, u"findAction")->text(), u"Найти"_s);
  EXPECT_EQ(partOf<QAction>(f, u"findAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_TRUE(partOf<QMenu>(f, u"textMenu")->actions().contains(partOf<QAction>(f, u"findAction"))) << "in the Текст menu";
  // No other command of the window takes Ctrl+F, and no two share a shortcut.
  QList<QKeySequence> shortcuts;
  for (const QAction* action : f.findChildren<QAction*>()) {
    if (!action->shortcut().isEmpty()) {
      EXPECT_FALSE(shortcuts.contains(action->shortcut())) << action->objectName().toStdString();
      shortcuts << action->shortcut();
    }
  }
  EXPECT_FALSE(bar().isVisible());

  openFindBar();
  const auto* strip = f.findChild<QWidget*>(u"BottomStrip"_s);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->height(), 17);
  EXPECT_EQ(bar().geometry().bottom() + 1, strip->geometry().top());
  EXPECT_EQ(partOf<QWidget>(f, u"contentPanel")->geometry().bottom() + 1, bar().geometry().top());
  EXPECT_EQ(f.size(), QSize(715, 400)) << "the bar fits the designed window";
}

TEST_F(FindBarTest, IgnoresCaseOfCyrillicAndLatinLettersOnly) {
  struct Case {
    const char* text;
    QString word;
    QString found; ///< empty: not found
  };
  const Case cases[] = {
      {"Мама мыла РАМУ", u"раму"_s, u"РАМУ"_s},
      {"привет, мир", u"ПРИВЕТ"_s, u"привет"_s},
      {"xx АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_s,
       u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s},
      {"xx абвгдеёжзийклмнопрстуфхцчшщъыьэюя", u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s,
       u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"_s},
      {"В лесу родилась ЁЛОЧКА", u"ёлочка"_s, u"ЁЛОЧКА"_s},
      {"ёжик в тумане", u"ЁЖИК"_s, u"ёжик"_s},
      {"елочка без точек", u"ёлочка"_s, {}}, // Е is not Ё
      {"ёлочка с точками", u"елочка"_s, {}},
      {"The Quick Brown Fox", u"qUICK bROWN"_s, u"Quick Brown"_s},
      {"Їжак і Ґанок, Ђорђе", u"їжак"_s, u"Їжак"_s},
      {"собака", u"кот"_s, {}},
      {"кот", u"котёнок"_s, {}},
  };
  for (const Case& c : cases) {
    startProgram();
    putText(c.text);
    openFindBar();
    typeWord(c.word);
    EXPECT_EQ(selected(), c.found) << c.text;
    EXPECT_EQ(bar().showsNoMatch(), c.found.isEmpty()) << c.text;
    EXPECT_EQ(fieldIsPaleRed(), c.found.isEmpty()) << c.text;
  }
}

TEST_F(FindBarTest, EnterAndShiftEnterGoRoundTheEndsAndSaySo) {
  putText("кот раз\r\nКОТ два\r\nтри Кот");
  openFindBar();
  typeWord(u"кот"_s);
  EXPECT_EQ(std::pair(selectionLine(), selectionColumn()), std::pair(0, 0));
  EXPECT_EQ(bar().note(), QString());

  struct Step {
    Qt::KeyboardModifiers modifiers;
    int line;
    int column;
    QString selected;
    bool wrapped;
    bool forward;
  };
  const Step steps[] = {
      {Qt::NoModifier, 1, 0, u"КОТ"_s, false, true},     {Qt::NoModifier, 2, 4, u"Кот"_s, false, true},
      {Qt::NoModifier, 0, 0, u"кот"_s, true, true},      {Qt::ShiftModifier, 2, 4, u"Кот"_s, true, false},
      {Qt::ShiftModifier, 1, 0, u"КОТ"_s, false, false}, {Qt::ShiftModifier, 0, 0, u"кот"_s, false, false},
  };
  for (const Step& step : steps) {
    pressEnter(step.modifiers);
    EXPECT_EQ(std::pair(selectionLine(), selectionColumn()), std::pair(step.line, step.column));
    EXPECT_EQ(selected(), step.selected);
    if (!step.wrapped) {
      EXPECT_EQ(bar().note(), QString());
      continue;
    }
    EXPECT_EQ(bar().note(), step.forward ? u"Поиск продолжен с начала"_s
                                         : u"Поиск продолжен с конца"_s);
  }
}

TEST_F(FindBarTest, TypingSearchesFromTheCaretAndKeepsAMatchThatStillFits) {
  putText("слово один\r\nслово два\r\nслон три");
  textAreaOf(form())->putCaretOnLine(1);
  openFindBar();
  typeText(&field(), u"сло"_s);
  EXPECT_EQ(selectionLine(), 1) << "from the caret, not from the top";
  typeText(&field(), u"н"_s);
  EXPECT_EQ(selectionLine(), 2);
  EXPECT_EQ(selected(), u"слон"_s);
  QTest::keyClick(&field(), Qt::Key_Backspace);
  EXPECT_EQ(selectionLine(), 2) << "the match that still fits stays";
  EXPECT_EQ(selected(), u"сло"_s);
}

TEST_F(FindBarTest, NoMatchIsPaleRedUntilTheWordChanges) {
  putText("кошка и собака");
  openFindBar();
  typeWord(u"кошк"_s);
  EXPECT_EQ(selected(), u"кошк"_s);
  typeText(&field(), u"о"_s);
  EXPECT_TRUE(fieldIsPaleRed());
  EXPECT_EQ(bar().note(), u"Не найдено"_s);
  EXPECT_EQ(selected(), QString()) << "nothing selected that could be taken for a match";
  pressEnter();
  EXPECT_TRUE(fieldIsPaleRed()) << "Enter does not change the word";
  pressEnter(Qt::ShiftModifier);
  EXPECT_TRUE(fieldIsPaleRed());
  QTest::keyClick(&field(), Qt::Key_Backspace);
  EXPECT_FALSE(fieldIsPaleRed());
  EXPECT_EQ(bar().note(), QString());
  EXPECT_EQ(selected(), u"кошк"_s);
  typeText(&field(), u"ю"_s);
  EXPECT_TRUE(fieldIsPaleRed());
  field().selectAll();
  QTest::keyClick(&field(), Qt::Key_Delete);
  EXPECT_FALSE(fieldIsPaleRed()) << "an empty field is not a failed search";
}

TEST_F(FindBarTest, EscHidesTheBarAndGivesTheTextTheFocusWithTheMatchSelected) {
  putText("первая строка\r\nвторая строка с Чудом\r\nтретья");
  openFindBar();
  typeWord(u"чудом"_s);
  QTest::keyClick(&field(), Qt::Key_Escape);
  EXPECT_FALSE(bar().isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return textAreaOf(form())->hasFocus(); }));
  EXPECT_EQ(selected(), u"Чудом"_s);
  EXPECT_EQ(selectionLine(), 1);

  // Ctrl+F again shows the word selected, so typing replaces it; Enter goes on.
  QTest::keyClick(textAreaOf(form()), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar().isVisible());
  EXPECT_EQ(field().selectedText(), u"чудом"_s);
  pressEnter();
  EXPECT_EQ(selected(), u"Чудом"_s);
  EXPECT_EQ(bar().note(), u"Поиск продолжен с начала"_s);
}

// The bar only moves the caret and the selection: read-only mode and word wrap stay
// as they are, the text and its modified flag too, and the match is scrolled into
// view in both wrap states.
TEST_F(FindBarTest, WorksReadOnlyAndWrappedAndChangesNothing) {
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    text += "Строка номер " + std::to_string(line) + (line == 2500 ? " с ЗАКЛАДКОЙ" : "") + " и длинный хвост, " +
            std::string(static_cast<std::size_t>(line % 7) * 20, 'x') + "\r\n";
  }
  for (const bool wrap : {false, true}) {
    for (const bool modified : {false, true}) {
      startProgram();
      MainWindow& f = form();
      putText(text);
      textAreaOf(f)->setModified(modified);
      partOf<QAction>(f, u"toggleEditingAction")->trigger(); // read-only
      ASSERT_TRUE(textAreaOf(f)->isReadOnly());
      if (wrap) {
        partOf<QAction>(f, u"toggleWordWrapAction")->trigger();
      }
      const std::string before = textAreaOf(f)->text();
      openFindBar();
      typeWord(u"закладкой"_s);
      EXPECT_EQ(selected(), u"ЗАКЛАДКОЙ"_s) << wrap;
      EXPECT_EQ(textAreaOf(f)->caretLine(), 2500) << wrap;
      const QRect caret = textAreaOf(f)->caretRect();
      EXPECT_TRUE(textAreaOf(f)->viewport()->rect().contains(caret)) << wrap << " the match is in view";
      pressEnter();
      pressEnter(Qt::ShiftModifier);
      QTest::keyClick(&field(), Qt::Key_Escape);
      EXPECT_EQ(textAreaOf(f)->text(), before) << wrap;
      EXPECT_EQ(textAreaOf(f)->isModified(), modified) << wrap;
      EXPECT_TRUE(textAreaOf(f)->isReadOnly()) << wrap;
      EXPECT_EQ(textAreaOf(f)->isWordWrapOn(), wrap);
      EXPECT_EQ(f.appearance().isReadOnly(), true);
      EXPECT_EQ(selected(), u"ЗАКЛАДКОЙ"_s) << wrap;
      // Typing in the field never reached the text.
      EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
    }
  }
}

TEST_F(FindBarTest, SearchesTheTextAsItIsNow) {
  putText("один кот");
  openFindBar();
  typeWord(u"кот"_s);
  EXPECT_EQ(selectionColumn(), 5);
  // The text changes under the bar (an open, typing): the next search sees it.
  putText("новый текст\r\nи другой КОТ здесь");
  pressEnter();
  EXPECT_EQ(std::pair(selectionLine(), selectionColumn()), std::pair(1, 9));
  EXPECT_EQ(selected(), u"КОТ"_s);
}

// The bar over a text view of its own, without a main window.
TEST(FindBarOnItsOwn, FindsInItsTextViewAndGoesRoundTheEnd) {
  QWidget window;
  BufferTextView textArea(&window);
  FindBar bar(textArea, &window);
  const auto type = [](QWidget* field, const QString& text) {
    for (const QChar character : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(field, &press);
    }
  };
  textArea.setText("\xEA\xEE\xF2 one\r\nthe \xCA\xCE\xD2", TextFileFormat{}); // кот one / the КОТ
  bar.showAndFocus();
  type(bar.field(), u"кот"_s);
  EXPECT_EQ(textArea.selectionStart(), 0);
  EXPECT_EQ(textArea.selectionEnd(), 3);

  bar.findNext();
  EXPECT_EQ(textArea.selectionStart(), 12);
  EXPECT_EQ(bar.note(), QString());
  bar.findNext();
  EXPECT_EQ(textArea.selectionStart(), 0);
  EXPECT_EQ(bar.note(), u"Поиск продолжен с начала"_s);

  bar.field()->clear();
  type(bar.field(), u"собака"_s);
  EXPECT_TRUE(bar.showsNoMatch());
  EXPECT_FALSE(textArea.isModified());
}

} // namespace
} // namespace scrivlet::testing
