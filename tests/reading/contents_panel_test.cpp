// Текст > Оглавление (F9): the contents panel over a text area without the main
// window (the headings of an opened book, a click and Enter going to a heading, the
// highlight following the reader, an edit that adds a heading), and the panel in the
// main window, shown and hidden by F9.

#include "bufferview/buffer_text_view.h"
#include "platform/code_page.h"
#include "reading/contents_panel.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

#include <string>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

/// Lines of prose that fill many screens between two headings.
constexpr int kProseLines = 80;

/// A book (UTF-8, lines joined by CR LF): each heading followed by a blank line and
/// prose. Returns the text; lineOf gets the line of each heading.
std::string bookOf(const std::vector<std::string>& headings, std::vector<int>* lineOf = nullptr,
                   const std::string& proseLine = "Он шёл по дороге и думал о том, что было вчера.") {
  std::string text;
  int line = 0;
  for (const std::string& heading : headings) {
    if (lineOf != nullptr) {
      lineOf->push_back(line);
    }
    text += heading + "\r\n\r\n";
    line += 2;
    for (int prose = 0; prose < kProseLines; ++prose, ++line) {
      text += proseLine + "\r\n";
    }
    text += "\r\n";
    ++line;
  }
  return text;
}

class ContentsPanelTest : public ::testing::Test {
protected:
  ContentsPanelTest() {
    auto* layout = new QHBoxLayout(&window);
    textArea = new BufferTextView(&window);
    panel = new ContentsPanel(*textArea, &window);
    layout->addWidget(textArea, 1);
    layout->addWidget(panel);
    window.resize(715, 400);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  /// Puts a book in the text area as an open does, and waits until it is read.
  void open(const std::string& utf8) {
    textArea->setText(cp1251FromUtf8(utf8));
    waitUntilRead();
  }

  void waitUntilRead() { ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->isReading(); })); }

  QStringList entries() const {
    QStringList texts;
    for (int row = 0; row < panel->list()->count(); ++row) {
      texts << panel->list()->item(row)->text();
    }
    return texts;
  }

  /// The byte position where a line starts.
  std::size_t startOfLine(int line) const { return textArea->buffer()->lineStart(static_cast<std::size_t>(line)); }

  QWidget window;
  BufferTextView* textArea = nullptr;
  ContentsPanel* panel = nullptr;
};

TEST_F(ContentsPanelTest, ListsTheHeadingsOfTheBookOpenedIndentedByLevel) {
  open(bookOf({"Пролог", "ЧАСТЬ ПЕРВАЯ", "Глава 1. Приезд", "Глава 2. Письмо", "Часть вторая", "Глава 3"}));
  EXPECT_EQ(entries(), (QStringList{u"    Пролог"_s, u"ЧАСТЬ ПЕРВАЯ"_s, u"    Глава 1. Приезд"_s,
                                    u"    Глава 2. Письмо"_s, u"Часть вторая"_s, u"    Глава 3"_s}));

  // Another document: its headings replace the first one's; a book without parts
  // is not indented.
  open(bookOf({"Chapter 1", "Chapter 2"}));
  EXPECT_EQ(entries(), (QStringList{u"Chapter 1"_s, u"Chapter 2"_s}));
  open("Просто текст без глав.\r\n");
  EXPECT_EQ(panel->list()->count(), 0);
}

TEST_F(ContentsPanelTest, ClickOrEnterOnAnEntryShowsItsHeadingAtTheTopWithTheCaretOnIt) {
  std::vector<int> lineOf;
  open(bookOf({"Глава 1", "Глава 2", "Глава 3", "Глава 4", "Глава 5"}, &lineOf));
  QListWidget& list = *panel->list();
  ASSERT_EQ(list.count(), 5);
  enum class Way { Click, Enter };
  struct Case {
    Way way;
    int row;
  };
  for (const Case c : {Case{Way::Click, 2}, Case{Way::Enter, 1}, Case{Way::Click, 3}, Case{Way::Enter, 0}}) {
    list.setFocus();
    if (c.way == Way::Click) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(c.row)).center());
    } else {
      list.setCurrentRow(c.row);
      QTest::keyClick(&list, Qt::Key_Return);
    }
    const int heading = lineOf[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(textArea->caretLine(), heading) << "row " << c.row;
    EXPECT_EQ(textArea->topVisibleLine(), heading) << "row " << c.row;
    EXPECT_EQ(textArea->caretPosition(), startOfLine(heading)) << "row " << c.row;
    EXPECT_TRUE(textArea->hasFocus()) << "the reader reads on";
    EXPECT_EQ(list.currentRow(), c.row) << "the entry gone to is the current chapter";
  }
  EXPECT_FALSE(textArea->isModified());

  // A last chapter shorter than the view cannot come to its top: it is the current
  // chapter all the same once gone to.
  open(bookOf({"Глава 1", "Глава 2"}) + "Эпилог\r\n\r\nКонец.\r\n");
  ASSERT_EQ(list.count(), 3);
  list.setCurrentRow(2);
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(textArea->caretLine(), panel->headings()[2].line);
  EXPECT_LT(textArea->topVisibleLine(), panel->headings()[2].line);
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(panel->currentChapter(), u"Эпилог"_s);

  // With word wrap on, lines of prose take several screen lines each.
  std::string longLine;
  for (int words = 0; words < 12; ++words) {
    longLine += "Он шёл по дороге и думал о том, что было вчера. ";
  }
  lineOf.clear();
  textArea->setScrollBars(ScrollBars::Vertical);
  open(bookOf({"Глава 1", "Глава 2", "Глава 3"}, &lineOf, longLine));
  list.setCurrentRow(1);
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(textArea->caretLine(), lineOf[1]);
  EXPECT_EQ(textArea->topVisibleLine(), lineOf[1]);
  EXPECT_LT(textArea->caretRect().top(), textArea->fontMetrics().height()) << "the heading's first screen line";
  EXPECT_EQ(panel->currentChapter(), u"Глава 2"_s);
}

TEST_F(ContentsPanelTest, HighlightsTheCurrentChapterAsTheReaderScrollsAndMoves) {
  std::vector<int> lineOf;
  open(bookOf({"Глава 1", "Глава 2", "Глава 3"}, &lineOf));
  // A line above the first heading.
  textArea->setCaretPosition(0);
  textArea->insertText(u"Посвящение\n\n"_s);
  for (int& line : lineOf) {
    line += 2;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->headings().front().line == lineOf[0]; }));
  QSignalSpy told(panel, &ContentsPanel::currentChapterChanged);
  QScrollBar& scroll = *textArea->verticalScrollBar();
  struct Case {
    int top;       ///< the line scrolled to the top
    int row;       ///< the entry highlighted
    QString title; ///< the current chapter
  };
  const Case cases[] = {
      {lineOf[1] + 5, 1, u"Глава 2"_s}, {lineOf[1], 1, u"Глава 2"_s}, {lineOf[1] - 1, 0, u"Глава 1"_s},
      {lineOf[2], 2, u"Глава 3"_s},     {0, -1, QString()},           {lineOf[0], 0, u"Глава 1"_s},
  };
  QStringList titlesTold;
  for (const Case& c : cases) {
    scroll.setValue(c.top);
    ASSERT_EQ(textArea->topVisibleLine(), c.top);
    EXPECT_EQ(panel->list()->currentRow(), c.row) << "top " << c.top;
    EXPECT_EQ(panel->currentChapter(), c.title) << "top " << c.top;
    if (titlesTold.isEmpty() || titlesTold.back() != c.title) {
      titlesTold << c.title;
    }
  }
  QStringList titles;
  for (const QList<QVariant>& signal : told) {
    titles << signal.front().toString();
  }
  EXPECT_EQ(titles, titlesTold) << "told once for each change";

  // The caret moved down by the keys takes the view with it.
  textArea->setFocus();
  scroll.setValue(0);
  textArea->setCaretPosition(0);
  while (textArea->topVisibleLine() < lineOf[2]) {
    QTest::keyClick(textArea, Qt::Key_PageDown);
  }
  EXPECT_EQ(panel->currentChapter(), u"Глава 3"_s);
}

TEST_F(ContentsPanelTest, AHeadingTypedInShowsUpOnceTheTypingPauses) {
  std::vector<int> lineOf;
  open(bookOf({"Глава 1", "Глава 2"}, &lineOf));
  ASSERT_EQ(entries(), (QStringList{u"Глава 1"_s, u"Глава 2"_s}));
  // A blank line in the middle of the first chapter's prose, and a heading typed in
  // after it, a key at a time.
  textArea->setFocus();
  textArea->setCaretPosition(startOfLine(lineOf[0] + 40));
  QTest::keyClick(textArea, Qt::Key_Return);
  QTest::keyClick(textArea, Qt::Key_Return);
  QTest::keyClick(textArea, Qt::Key_Up);
  for (const QChar character : u"Интерлюдия"_s) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(textArea, &press);
  }
  EXPECT_EQ(entries(), (QStringList{u"Глава 1"_s, u"Глава 2"_s})) << "the list waits for the typing to pause";
  ASSERT_TRUE(QTest::qWaitFor([this] { return panel->list()->count() == 3; }));
  EXPECT_EQ(entries(), (QStringList{u"Глава 1"_s, u"Интерлюдия"_s, u"Глава 2"_s}));
  EXPECT_EQ(panel->headings()[1].line, lineOf[0] + 41);
  EXPECT_EQ(panel->headings()[2].line, lineOf[1] + 2) << "the later heading moved down";
}

TEST_F(ContentsPanelTest, ListFillsWhileABookIsLoadedInSlices) {
  std::vector<int> lineOf;
  std::vector<std::string> headings;
  for (int chapter = 1; chapter <= 40; ++chapter) {
    headings.push_back("Глава " + std::to_string(chapter));
  }
  const std::string text = cp1251FromUtf8(bookOf(headings, &lineOf));
  int seenWhileLoading = 0;
  // The text goes in at once; finding its lines takes many slices only when they
  // are held short.
  textArea->limitLoadSlices(std::size_t{4} << 10);
  {
    const std::unique_ptr<TextLoader> loader = textArea->beginLoad(text, TextFileFormat{});
    while (!loader->isComplete()) {
      loader->loadNextSlice(std::chrono::microseconds(200));
      QCoreApplication::processEvents();
      QTest::qWait(1);
      if (!loader->isComplete()) {
        seenWhileLoading = std::max(seenWhileLoading, panel->list()->count());
      }
    }
  }
  waitUntilRead();
  EXPECT_GT(seenWhileLoading, 0) << "entries show before the load ends";
  EXPECT_EQ(panel->list()->count(), 40);
  EXPECT_EQ(panel->headings().back().line, lineOf.back());
}

class ContentsCommandTest : public MainWindowTest {};

TEST_F(ContentsCommandTest, F9ShowsAndHidesThePanelFromTheTextMenu) {
  MainWindow& f = form();
  QAction* action = partOf<QAction>(f, u"toggleContentsAction");
  EXPECT_EQ(action->text(), u"Оглавление"_s);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_TRUE(partOf<QMenu>(f, u"textMenu")->actions().contains(action));
  auto* panel = partOf<ContentsPanel>(f, u"contentsPanel");
  EXPECT_FALSE(panel->isVisible());

  textAreaOf(f)->setText(cp1251FromUtf8(bookOf({"Глава 1", "Глава 2"})));
  showAndActivate();
  textAreaOf(f)->setFocus();
  QTest::keyClick(textAreaOf(f), Qt::Key_F9);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(panel->list()->hasFocus());
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->list()->count() == 2; }));
  EXPECT_GE(panel->mapToGlobal(QPoint(0, 0)).x(), textAreaOf(f)->mapToGlobal(QPoint(textAreaOf(f)->width(), 0)).x())
      << "right of the text";

  QTest::keyClick(panel->list(), Qt::Key_F9);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(action->isChecked());
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
}

} // namespace
} // namespace scrivlet::testing
