// The text area over the text buffer, driven as a user drives it: keys, mouse,
// clipboard, input method and screen reader, on a real widget shown offscreen.

#include "bufferview/buffer_view.h"
#include "bufferview/buffer_view_accessible.h"
#include "textbuffer/text_buffer.h"

#include <QAccessible>
#include <QAction>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

// Checks BufferView over a TextBuffer by sending it Qt events and comparing bytes, positions and
// pixels. The fixture holds one buffer and one shown view: a test calls open to pair them, acts
// through press, type or the mouse, then reads the result from the view or through writtenBytes,
// which joins the pieces the buffer writes. Caret and selection positions are byte offsets, while
// the accessibility and input method interfaces count characters. Two tests build a window of
// their own, because they need another control or a shortcut beside the view. Accessibility events
// reach their test through a global list.
std::string writtenBytes(const TextBuffer& buffer) {
  std::string bytes;
  buffer.write([&](std::string_view piece) { bytes += piece; });
  return bytes;
}

class BufferViewTest : public ::testing::Test {
protected:
  // Gives the view a plain pointer to a new buffer, so a test can call this again in a loop and
  // start each case from unedited text. It has to come before text(), because the fixture starts
  // with no buffer.
  void open(std::string bytes, TextFileFormat format = {TextEncoding::Utf8, false, LineBreak::Lf}) {
    m_buffer = std::make_unique<TextBuffer>(storedOriginalBytes(std::move(bytes)), format);
    m_view.setBuffer(m_buffer.get());
  }

  /// A first line of sixty words, wrapped over several rows, and a short second one.
  void openWrappedWords() {
    std::string bytes;
    for (int word = 0; word < 60; ++word) {
      bytes += "word ";
    }
    open(bytes + "\nnext");
    m_view.setWordWrap(BufferView::WordWrap::On);
  }

  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a view that
  // did not become active.
  void SetUp() override {
    // A fixed-pitch font, so that Up and Down keep the column as well as the x.
    m_view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tests depend on this size: the wrapped text must take several rows yet fit on one screen,
    // and the colour test probes for bare background at y 250, below its two lines.
    m_view.resize(400, 300);
    m_view.show();
    m_view.activateWindow();
    // Activation comes from the event loop, so it has to be waited for. Keyboard focus, and with
    // it the blinking caret, depends on the window being active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    m_view.setFocus();
  }

  // QTest::keyClick offers the key to shortcuts before it delivers the press, as a real key would
  // be. The events that type() sends skip that stage.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&m_view, key, modifiers);
  }

  // Sends one press per UTF-16 unit, with key code 0, so only the event's text says what to insert
  // and letters such as "Я" need no key of their own. A character outside the basic plane would
  // arrive as two separate halves.
  void type(const QString& text) {
    for (const QChar character : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(&m_view, &press);
    }
  }

  std::string text() const { return writtenBytes(*m_buffer); }

  /// The middle of the character at a byte position, in the viewport.
  QPoint pointOf(std::size_t position) { return m_view.characterRect(position).center(); }

  /// The mouse moved to point with the left button held.
  void dragMouseTo(QPoint point) {
    // No button causes a move, so the button argument is NoButton and the held left button is
    // given in the buttons argument. The event goes to the viewport because point is in its
    // coordinates.
    QMouseEvent move(QEvent::MouseMove, point, m_view.viewport()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_view.viewport(), &move);
  }

  // Declared before the view so that it is destroyed after it: the view holds a plain pointer to
  // this buffer.
  std::unique_ptr<TextBuffer> m_buffer;
  BufferView m_view;
};

// -- Keys

TEST_F(BufferViewTest, MovementKeysMoveTheCaretAndShiftSelects) {
  // Line starts: 0, 11 ("gamma delta"), 23 ("epsilon").
  open("alpha beta\ngamma delta\nepsilon");
  // One key press: the caret is put at from, and caret is where it has to end up, both as byte
  // positions.
  struct Case {
    const char* name;
    std::size_t from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::size_t caret;
  };
  // The text is 30 bytes long, with line ends at 10 and 22. Down from 3, column 3 of the first
  // line, gives 11 + 3 = 14, and End from 13 gives 22. Ctrl+Left at 11 stops at 10, the end of the
  // line before, and does not go on to the word "beta" at 6.
  const Case cases[] = {
      {"Right", 0, Qt::Key_Right, Qt::NoModifier, 1},
      {"Right over a line end", 10, Qt::Key_Right, Qt::NoModifier, 11},
      {"Left", 3, Qt::Key_Left, Qt::NoModifier, 2},
      {"Left over a line end", 11, Qt::Key_Left, Qt::NoModifier, 10},
      {"Left at the start", 0, Qt::Key_Left, Qt::NoModifier, 0},
      {"Down keeps the column", 3, Qt::Key_Down, Qt::NoModifier, 14},
      {"Down on the last line goes to its end", 25, Qt::Key_Down, Qt::NoModifier, 30},
      {"Up keeps the column", 14, Qt::Key_Up, Qt::NoModifier, 3},
      {"Up on the first line goes to its start", 3, Qt::Key_Up, Qt::NoModifier, 0},
      {"Home", 15, Qt::Key_Home, Qt::NoModifier, 11},
      {"End", 13, Qt::Key_End, Qt::NoModifier, 22},
      {"Ctrl+Right to the next word", 1, Qt::Key_Right, Qt::ControlModifier, 6},
      {"Ctrl+Right at a line end", 10, Qt::Key_Right, Qt::ControlModifier, 11},
      {"Ctrl+Left to the word's start", 8, Qt::Key_Left, Qt::ControlModifier, 6},
      {"Ctrl+Left from a word's start", 6, Qt::Key_Left, Qt::ControlModifier, 0},
      {"Ctrl+Left at a line start", 11, Qt::Key_Left, Qt::ControlModifier, 10},
      {"Ctrl+Home", 15, Qt::Key_Home, Qt::ControlModifier, 0},
      {"Ctrl+End", 3, Qt::Key_End, Qt::ControlModifier, 30},
      {"PageDown on a short text goes to its end", 3, Qt::Key_PageDown, Qt::NoModifier, 30},
      {"PageUp on a short text goes to its start", 25, Qt::Key_PageUp, Qt::NoModifier, 0},
  };
  // Every case runs twice. The plain key must leave no selection; with Shift the caret must land
  // in the same place while the anchor stays at the start. The second pass compares the anchor and
  // not hasSelection, because "Left at the start" moves nothing and so selects nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_view.setCaretPosition(c.from);
    press(c.key, c.modifiers);
    EXPECT_EQ(m_view.caretPosition(), c.caret);
    EXPECT_FALSE(m_view.hasSelection());

    m_view.setCaretPosition(c.from);
    press(c.key, c.modifiers | Qt::ShiftModifier);
    EXPECT_EQ(m_view.caretPosition(), c.caret);
    EXPECT_EQ(m_view.anchorPosition(), c.from);
  }
}

TEST_F(BufferViewTest, PageDownMovesByAScreenOfLines) {
  std::string bytes;
  for (int line = 0; line < 200; ++line) {
    bytes += "line " + std::to_string(line) + "\n";
  }
  open(bytes);
  press(Qt::Key_PageDown);
  const std::size_t line = m_buffer->lineOf(m_view.caretPosition());
  const auto screenLines = static_cast<std::size_t>(m_view.viewport()->height() / m_view.fontMetrics().lineSpacing());
  EXPECT_GE(line, screenLines - 2);
  EXPECT_LE(line, screenLines);
  EXPECT_GT(m_view.topLine(), 0U);
  press(Qt::Key_PageUp);
  EXPECT_EQ(m_buffer->lineOf(m_view.caretPosition()), 0U);
  EXPECT_EQ(m_view.topLine(), 0U);
}

TEST_F(BufferViewTest, WithWordWrapUpAndDownMoveByRowsOnScreen) {
  openWrappedWords();
  m_view.setCaretPosition(2);
  press(Qt::Key_Down);
  // Still on the first line of text, a row further down.
  EXPECT_EQ(m_buffer->lineOf(m_view.caretPosition()), 0U);
  // The caret started at 2, so a position beyond 20 shows a move by a whole row of wrapped text
  // and not by a few characters. The next check holds the x coordinate to that of the starting
  // column.
  EXPECT_GT(m_view.caretPosition(), 20U);
  EXPECT_EQ(m_view.caretRect().left(), m_view.characterRect(2).left());
  press(Qt::Key_Up);
  EXPECT_EQ(m_view.caretPosition(), 2U);
  // The wrapped text is shorter than a screen, so PageDown goes to the end of the text, on the
  // second line, as it does for a short text without wrap.
  press(Qt::Key_PageDown);
  EXPECT_EQ(m_view.caretPosition(), m_buffer->size());
}

TEST_F(BufferViewTest, WithWordWrapHomeAndEndGoToTheEndsOfTheRowOnScreen) {
  openWrappedWords();
  m_view.setCaretPosition(2);
  press(Qt::Key_Down);
  const std::size_t inSecondRow = m_view.caretPosition();
  const int rowTop = m_view.caretRect().top();
  // Two positions are on the same row when their rectangles share a top. The rectangles are in
  // viewport coordinates, so this holds only while the view does not scroll vertically, which a
  // text this short gives it no reason to do.
  const auto onTheRow = [&](std::size_t position) { return m_view.characterRect(position).top() == rowTop; };

  press(Qt::Key_Home);
  const std::size_t rowStart = m_view.caretPosition();
  EXPECT_GT(rowStart, 0U);
  EXPECT_TRUE(onTheRow(rowStart));
  // The character before rowStart lies on another row, which proves that Home stopped at the first
  // position of the row. Pressing Home again must stay there and not go on to the start of the
  // line.
  EXPECT_FALSE(onTheRow(rowStart - 1));
  press(Qt::Key_Home);
  EXPECT_EQ(m_view.caretPosition(), rowStart);

  m_view.setCaretPosition(inSecondRow);
  press(Qt::Key_End);
  const std::size_t rowEnd = m_view.caretPosition();
  // Before the space the row breaks at, so that the caret stays on the row.
  EXPECT_EQ(m_buffer->byteAt(rowEnd), ' ');
  EXPECT_TRUE(onTheRow(rowEnd));
  // One position further is already the next row, so rowEnd is the last position that still draws
  // the caret on this row.
  EXPECT_FALSE(onTheRow(rowEnd + 1));
  EXPECT_EQ(m_view.caretRect().top(), rowTop);
  press(Qt::Key_End);
  EXPECT_EQ(m_view.caretPosition(), rowEnd);

  m_view.setCaretPosition(inSecondRow);
  press(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(m_view.selection(), (ByteRange{rowStart, inSecondRow}));
  m_view.setCaretPosition(inSecondRow);
  press(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(m_view.selection(), (ByteRange{inSecondRow, rowEnd}));

  // The last row ends with the line; Ctrl+Home and Ctrl+End still go to the ends of
  // the text, and with wrap off Home and End to the ends of the line.
  m_view.setCaretPosition(m_buffer->lineEnd(0) - 2);
  // The caret is at 298, inside the last "word ". This row ends because the line does and not at a
  // wrap, so End goes past the trailing space to 300 instead of stopping before it at 299.
  press(Qt::Key_End);
  EXPECT_EQ(m_view.caretPosition(), m_buffer->lineEnd(0));
  press(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(m_view.caretPosition(), 0U);
  press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(m_view.caretPosition(), m_buffer->size());
  m_view.setWordWrap(BufferView::WordWrap::Off);
  m_view.setCaretPosition(inSecondRow);
  press(Qt::Key_Home);
  EXPECT_EQ(m_view.caretPosition(), 0U);
  press(Qt::Key_End);
  EXPECT_EQ(m_view.caretPosition(), m_buffer->lineEnd(0));
}

TEST_F(BufferViewTest, CaretLeavesNoSurrogatePairHalfAndCrLfIsOneStep) {
  // "a", U+1F600 (four bytes of UTF-8, two UTF-16 units), "b", CR LF, "c".
  open("a\xF0\x9F\x98\x80" "b\r\nc");
  // The emoji takes bytes 1 to 4, "b" is at 5, CR at 6, LF at 7 and "c" at 8. Right from 1
  // therefore lands on 5, and Right from 6 on 8, without stopping between CR and LF. Backspace
  // from 8 then removes both bytes of the line end.
  m_view.setCaretPosition(1);
  press(Qt::Key_Right);
  EXPECT_EQ(m_view.caretPosition(), 5U);
  press(Qt::Key_Left);
  EXPECT_EQ(m_view.caretPosition(), 1U);
  m_view.setCaretPosition(6);
  press(Qt::Key_Right);
  EXPECT_EQ(m_view.caretPosition(), 8U);
  press(Qt::Key_Backspace);
  EXPECT_EQ(text(), "a\xF0\x9F\x98\x80" "bc");
}

// -- Editing and undo

TEST_F(BufferViewTest, TypingEnterTabBackspaceAndDeleteEditThroughTheBuffer) {
  open("ab\r\ncd", {TextEncoding::Windows1251, false, LineBreak::CrLf});
  m_view.setCaretPosition(1);
  type(u"X"_s);
  // Enter inserts the buffer's own line break, here CR LF. The two Backspaces further down take
  // back the tab and then both bytes of that break, which brings the text to "aXb" on its first
  // line.
  press(Qt::Key_Return);
  press(Qt::Key_Tab);
  EXPECT_EQ(text(), "aX\r\n\tb\r\ncd");
  press(Qt::Key_Backspace);
  press(Qt::Key_Backspace);
  EXPECT_EQ(text(), "aXb\r\ncd");
  press(Qt::Key_Delete);
  EXPECT_EQ(text(), "aX\r\ncd");
  // Delete at a line's end takes the whole CR LF.
  press(Qt::Key_Delete);
  EXPECT_EQ(text(), "aXcd");
  // Typing over a selection replaces it.
  m_view.setSelection(1, 3);
  type(u"Я"_s);
  // In Windows-1251 "Я" is the single byte DF. The literal is split because "d" is also a
  // hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(text(), "a\xDF" "d");
}

TEST(BufferViewInWindow, TabTypesATabBesideOtherControls) {
  // Declared before the window, so it outlives the view: the layout makes the view a child of the
  // window, which deletes it when the window is destroyed at the end of the test.
  TextBuffer buffer(storedOriginalBytes("ab"), {TextEncoding::Utf8, false, LineBreak::Lf});
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* view = new BufferView;
  layout->addWidget(view);
  // Gives Tab somewhere to move the focus. Without a second control the view would keep the focus
  // whatever it did with the key, and neither focus check would mean anything.
  layout->addWidget(new QLineEdit);
  view->setBuffer(&buffer);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  view->setFocus();
  view->setCaretPosition(1);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(writtenBytes(buffer), "a\tb");
  EXPECT_TRUE(view->hasFocus());
  // Read-only, Tab moves the focus on as in any other control.
  view->setReadOnly(true);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_FALSE(view->hasFocus());
}

TEST(BufferViewInWindow, EditingKeysGoToTheTextBeforeTheWindowsShortcuts) {
  TextBuffer buffer(storedOriginalBytes("ab"), {TextEncoding::Utf8, false, LineBreak::Lf});
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* view = new BufferView;
  layout->addWidget(view);
  int windowUndos = 0;
  auto* windowUndo = new QAction(&window);
  // The same keys as the view's own undo. Qt first offers a key to the focused widget as a
  // shortcut override, and if the view did not claim it there, this action would fire and the text
  // would keep its "c".
  windowUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  window.addAction(windowUndo);
  QObject::connect(windowUndo, &QAction::triggered, [&windowUndos] { ++windowUndos; });
  view->setBuffer(&buffer);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  view->setFocus();
  view->setCaretPosition(2);
  // Types "c" so that the view has something to undo. Ctrl+Z must then bring the text back to "ab"
  // and leave the window's counter at zero.
  QTest::keyClick(view, Qt::Key_C);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(writtenBytes(buffer), "ab");
  EXPECT_EQ(windowUndos, 0);
}

TEST_F(BufferViewTest, CtrlOrAltAloneTypeNothingAltGrTypes) {
  open("");
  struct Case {
    Qt::KeyboardModifiers modifiers;
    const char* typed;
  };
  // The buffer is not reopened between cases, so typed is the whole text so far and the order
  // matters: the third case adds the first "q", the fourth the second. Ctrl and Alt together stand
  // for AltGr, which Windows reports in that way.
  const Case cases[] = {
      {Qt::AltModifier, ""},
      {Qt::ControlModifier, ""},
      {Qt::ControlModifier | Qt::AltModifier, "q"},
      {Qt::ShiftModifier, "qq"},
  };
  for (const Case& c : cases) {
    // The event carries the text "q" in every case, so only the modifiers can decide whether it is
    // inserted.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, c.modifiers, u"q"_s);
    QApplication::sendEvent(&m_view, &press);
    EXPECT_EQ(text(), c.typed);
  }
}

TEST_F(BufferViewTest, UndoTakesBackARunOfTypingUntilTheCaretMoves) {
  open("start");
  press(Qt::Key_End);
  type(u"abc"_s);
  // Moving the caret ends the run "abc", so the "d" typed before "c" is a step of its own. The
  // first undo gives "startabc" and the second "start", which is the text as opened and so counts
  // as unmodified.
  press(Qt::Key_Left);
  type(u"d"_s);
  EXPECT_EQ(text(), "startabdc");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "startabc");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "start");
  EXPECT_FALSE(m_buffer->isModified());
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(text(), "startabc");
  EXPECT_EQ(m_view.caretPosition(), 8U);
  // Ctrl+Shift+Z redoes as Ctrl+Y does: it brings back the "d", and the caret stands after it for
  // the typing that follows.
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(text(), "startabdc");

  // A pause in typing starts a new step too.
  type(u"x"_s);
  // This wait has to be longer than the pause that ends a run of typing. If it were not, "x" and
  // "y" would make one step and the undo would remove both, leaving "startabdc".
  QTest::qWait(1700);
  type(u"y"_s);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "startabdxc");
}

TEST_F(BufferViewTest, UndoAndRedoShowTheTextTheyBringBack) {
  open("first\nsecond\nthird");
  m_view.setCaretPosition(8);
  type(u"xyz"_s);
  // Repainting at once lays the line out, so that its length can be read. "second" has 6 letters
  // and 9 with "xyz" in it; a layout kept from before the undo would still say 9 when 6 is
  // expected.
  m_view.repaint();
  EXPECT_EQ(m_view.laidOutLength(1), 9);
  press(Qt::Key_Z, Qt::ControlModifier);
  m_view.repaint();
  EXPECT_EQ(m_view.laidOutLength(1), 6);
  press(Qt::Key_Y, Qt::ControlModifier);
  m_view.repaint();
  EXPECT_EQ(m_view.laidOutLength(1), 9);
}

TEST_F(BufferViewTest, ReadOnlyTakesNoEditsButTheCaretMoves) {
  open("one two");
  m_view.setReadOnly(true);
  // Something to paste, so that Ctrl+V would change the text if the view took it.
  QApplication::clipboard()->setText(u"pasted"_s);
  type(u"x"_s);
  press(Qt::Key_Return);
  press(Qt::Key_Delete);
  press(Qt::Key_Backspace);
  press(Qt::Key_V, Qt::ControlModifier);
  // Selects "one " before Ctrl+X, so that a cut would have something to remove. The selection must
  // still be 0 to 4 afterwards.
  press(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  press(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(text(), "one two");
  EXPECT_EQ(m_view.selection(), (ByteRange{0, 4}));
  press(Qt::Key_End);
  EXPECT_EQ(m_view.caretPosition(), 7U);
  EXPECT_FALSE(m_buffer->isModified());
}

// -- Clipboard and the context menu

TEST_F(BufferViewTest, ClipboardKeysCopyCutAndPaste) {
  open("alpha\nbeta");
  QClipboard* clipboard = QApplication::clipboard();
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                        Case{"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier}}) {
    SCOPED_TRACE(c.name);
    clipboard->clear();
    // Bytes 3 to 8 are "ha", the line end and "be", so the keys are tried on a selection across
    // two lines. Cutting it leaves "alp" and "ta" joined as "alpta".
    m_view.setSelection(3, 8);
    press(c.key, c.modifiers);
    EXPECT_EQ(clipboard->text(), u"ha\nbe"_s);
    EXPECT_EQ(text(), "alpha\nbeta");
  }
  for (const Case& c : {Case{"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                        Case{"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier}}) {
    SCOPED_TRACE(c.name);
    clipboard->clear();
    m_view.setSelection(3, 8);
    press(c.key, c.modifiers);
    EXPECT_EQ(clipboard->text(), u"ha\nbe"_s);
    EXPECT_EQ(text(), "alpta");
    // Puts the text back for the next key, which selects by the same byte positions.
    m_view.undo();
  }
  for (const Case& c : {Case{"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
                        Case{"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}}) {
    SCOPED_TRACE(c.name);
    clipboard->setText(u"X\nY"_s);
    m_view.setSelection(0, 5);
    press(c.key, c.modifiers);
    EXPECT_EQ(text(), "X\nY\nbeta");
    EXPECT_EQ(m_view.caretPosition(), 3U);
    // A paste is one undo step, the selection it replaced included.
    m_view.undo();
    EXPECT_EQ(text(), "alpha\nbeta");
  }
}

TEST_F(BufferViewTest, ASelectionBeyondTheClipboardLimitIsNeitherCopiedNorCutNorDragged) {
  open("alpha beta gamma");
  // With a limit of 5 bytes, the 6 bytes of "alpha " are refused and the 5 of "alpha" still go
  // through.
  m_view.limitClipboardBytes(5);
  QClipboard* clipboard = QApplication::clipboard();
  QSignalSpy refusals(&m_view, &BufferView::selectionTooLargeForClipboard);
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
                        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard->setText(u"before"_s);
    m_view.setSelection(0, 6);
    // The spy gathers signals over the whole loop, so each case is measured against its own
    // starting count and must add exactly one. After four refusals the total is 4, and the allowed
    // cut further down must leave it there.
    const int refusedBefore = static_cast<int>(refusals.count());
    press(c.key, c.modifiers);
    EXPECT_EQ(clipboard->text(), u"before"_s);
    EXPECT_EQ(text(), "alpha beta gamma");
    EXPECT_EQ(m_view.selection(), (ByteRange{0, 6}));
    EXPECT_EQ(refusals.count(), refusedBefore + 1);
  }

  // Up to the limit, as ever.
  m_view.setSelection(0, 5);
  press(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), u"alpha"_s);
  EXPECT_EQ(text(), " beta gamma");
  EXPECT_EQ(refusals.count(), 4);

  // A press in a selection beyond the limit starts no drag: the mouse selects anew.
  m_view.setSelection(0, 8);
  // The point is just inside the left edge of the character, so the nearest caret position is the
  // one before it. A point past the middle would count as the position after.
  QTest::mousePress(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, m_view.characterRect(2).topLeft() + QPoint(1, 2));
  EXPECT_FALSE(m_view.hasSelection());
  const QPoint to = m_view.characterRect(9).topLeft() + QPoint(1, 2);
  dragMouseTo(to);
  QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(m_view.selection(), (ByteRange{2, 9}));
  EXPECT_EQ(text(), " beta gamma");
}

TEST_F(BufferViewTest, ContextMenuHasRussianCaptionsThatWork) {
  open("alpha beta");
  m_view.setSelection(0, 5);
  // The menu is created without a parent, so the test owns it and has to delete it.
  std::unique_ptr<QMenu> menu(m_view.createContextMenu(nullptr));
  QStringList captions;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) {
      captions << action->text();
    }
  }
  const QStringList expected{u"Отменить"_s, u"Повторить"_s, u"Вырезать"_s,    u"Копировать"_s,
                             u"Вставить"_s, u"Удалить"_s,   u"Выделить всё"_s};
  EXPECT_EQ(captions, expected);
  auto* undoAction = menu->findChild<QAction*>(u"undoAction"_s);
  ASSERT_NE(undoAction, nullptr);
  EXPECT_FALSE(undoAction->isEnabled());
  menu->findChild<QAction*>(u"deleteAction"_s)->trigger();
  EXPECT_EQ(text(), " beta");

  // A second menu is built to see the state after the deletion: there is now a step to undo, and
  // no selection is left to copy.
  std::unique_ptr<QMenu> second(m_view.createContextMenu(nullptr));
  ASSERT_TRUE(second->findChild<QAction*>(u"undoAction"_s)->isEnabled());
  EXPECT_FALSE(second->findChild<QAction*>(u"copyAction"_s)->isEnabled());
  second->findChild<QAction*>(u"selectAllAction"_s)->trigger();
  EXPECT_EQ(m_view.selection(), (ByteRange{0, 5}));
}

TEST_F(BufferViewTest, MiddleClickPastesTheXSelection) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) {
    GTEST_SKIP() << "this platform has no X selection";
  }
  open("one two");
  clipboard->setText(u"X"_s, QClipboard::Selection);
  // Two pixels left of the middle of "t", so that the nearest caret position is 4, before the
  // letter, and the paste lands there.
  QTest::mouseClick(m_view.viewport(), Qt::MiddleButton, Qt::NoModifier, pointOf(4) - QPoint(2, 0));
  EXPECT_EQ(text(), "one Xtwo");
}

TEST_F(BufferViewTest, TextDroppedFromOutsideLandsWhereItIsDropped) {
  open("one two");
  QWidget* viewport = m_view.viewport();
  const QPoint point = m_view.characterRect(4).topLeft() + QPoint(1, 2);
  QMimeData dropped;
  dropped.setText(u"new "_s);
  // The events are sent straight to the viewport, without a real drag. Entering has to be accepted
  // first, since Qt delivers a drop only to a widget that accepted the drag.
  QDragEnterEvent enter(point, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(point, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(text(), "one new two");

  // Files are the main window's to open, not text to insert.
  QMimeData files;
  // QMimeData reports URLs as text too, so a view that asked only whether the data has text would
  // accept these files.
  files.setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
  QDragEnterEvent fileEnter(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &fileEnter);
  EXPECT_FALSE(fileEnter.isAccepted());
}

TEST_F(BufferViewTest, SelectionMovedIsOneUndoStepAndStaysSelected) {
  open("one two\r\nthree", {TextEncoding::Windows1251, false, LineBreak::CrLf});
  m_view.setSelection(4, 9); // "two" and its CR LF
  // The destination is counted in the text before the move: 14 is its end. Once the five selected
  // bytes are taken out from 4 to 9, they land at 9, after "three", and stay selected. The
  // selected text gives CR LF as a single "\n".
  m_view.moveSelection(14);
  EXPECT_EQ(text(), "one threetwo\r\n");
  EXPECT_EQ(m_view.selectedText(), u"two\n"_s);
  m_view.setSelection(4, 7); // "thr"
  m_view.moveSelection(0);
  EXPECT_EQ(text(), "throne eetwo\r\n");
  EXPECT_EQ(m_view.selection(), (ByteRange{0, 3}));
  // Onto itself: nothing moves.
  m_view.moveSelection(2);
  EXPECT_EQ(text(), "throne eetwo\r\n");
  // The move onto itself must leave no undo step, or this first undo would appear to do nothing.
  // Each of the two undos takes back one real move, the later one first.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "one threetwo\r\n");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(text(), "one two\r\nthree");
}

// -- Mouse

TEST_F(BufferViewTest, MouseClicksPutTheCaretAndSelectWordsAndLines) {
  open("alpha beta gamma\nsecond line");
  QWidget* viewport = m_view.viewport();
  const QPoint inBeta = pointOf(7);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, m_view.characterRect(7).topLeft() + QPoint(1, 2));
  EXPECT_EQ(m_view.caretPosition(), 7U);
  EXPECT_FALSE(m_view.hasSelection());

  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, m_view.characterRect(13).topLeft() + QPoint(1, 2));
  EXPECT_EQ(m_view.selection(), (ByteRange{7, 13}));

  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, inBeta);
  EXPECT_EQ(m_view.selectedText(), u"beta"_s);

  // A third press soon after the double click selects the line, its line end too.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, inBeta);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, inBeta);
  EXPECT_EQ(m_view.selectedText(), u"alpha beta gamma\n"_s);
}

TEST_F(BufferViewTest, DraggingTheMouseSelects) {
  open("alpha beta gamma\nsecond line");
  QWidget* viewport = m_view.viewport();
  const QPoint from = m_view.characterRect(2).topLeft() + QPoint(1, 2);
  // The first line is 16 bytes and its line end, so position 20 is the fourth letter of the second
  // line and the drag crosses a line end.
  const QPoint to = m_view.characterRect(20).topLeft() + QPoint(1, 2);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(m_view.anchorPosition(), 2U);
  EXPECT_EQ(m_view.caretPosition(), 20U);
}

TEST_F(BufferViewTest, SelectingBeyondAnEdgeScrollsOnWhileTheButtonIsHeld) {
  std::string bytes;
  for (int line = 0; line < 500; ++line) {
    // The 300 letters make every line wider than the view, which the sideways case needs, and 500
    // lines leave room to scroll both up and down.
    bytes += "line " + std::to_string(line) + " " + std::string(300, 'x') + "\n";
  }
  struct Case {
    const char* name;
    std::size_t topLine;
    QPoint beyondTheEdge; ///< from the middle of the text area
    bool forward;         ///< whether the selection grows toward the end
  };
  const QRect area = m_view.viewport()->rect();
  const Case cases[] = {
      {"below", 0, QPoint(0, area.height() / 2 + 40), true},
      {"above", 300, QPoint(0, -area.height() / 2 - 40), false},
      {"right, with wrap off", 0, QPoint(area.width() / 2 + 40, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(bytes);
    m_view.scrollToLine(c.topLine);
    // How far it has scrolled, in rows and in widths of a character.
    const auto scrolledSteps = [&] {
      const auto rows = static_cast<long>(m_view.topLine()) - static_cast<long>(c.topLine);
      return std::abs(rows) + m_view.horizontalScrollBar()->value() / std::max(1, m_view.fontMetrics().averageCharWidth());
    };
    const QPoint middle = area.center();
    QTest::mousePress(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    const std::size_t anchor = m_view.caretPosition();
    // One move beyond the edge, then the mouse rests there.
    dragMouseTo(middle + c.beyondTheEdge);
    // No mouse event follows the one move, so the view has to go on scrolling by itself while the
    // event loop runs. The caret must keep up with it, which the checks below test by its side of
    // the anchor and by its being on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scrolledSteps() >= 10; }));
    EXPECT_EQ(m_view.anchorPosition(), anchor);
    EXPECT_EQ(m_view.caretPosition() > anchor, c.forward);
    EXPECT_TRUE(m_view.caretRect().intersects(area));

    // Released, it stops.
    QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, middle + c.beyondTheEdge);
    const std::size_t top = m_view.topLine();
    const int left = m_view.horizontalScrollBar()->value();
    const std::size_t caret = m_view.caretPosition();
    // Gives a scroll that was still running time to show itself before the three values are
    // compared.
    QTest::qWait(200);
    EXPECT_EQ(m_view.topLine(), top);
    EXPECT_EQ(m_view.horizontalScrollBar()->value(), left);
    EXPECT_EQ(m_view.caretPosition(), caret);
  }
}

TEST_F(BufferViewTest, WheelScrollsByPixels) {
  std::string bytes;
  for (int line = 0; line < 100; ++line) {
    bytes += "line\n";
  }
  open(bytes);
  const QPointF centre = m_view.viewport()->rect().center();
  QWheelEvent wheel(centre, m_view.viewport()->mapToGlobal(centre), QPoint(0, -30), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m_view.viewport(), &wheel);
  const qreal spacing = m_view.fontMetrics().lineSpacing();
  EXPECT_DOUBLE_EQ(static_cast<qreal>(m_view.topLine()) * spacing + m_view.topLineOffset(), 30.0);
  EXPECT_EQ(m_view.verticalScrollBar()->value(), static_cast<int>(m_view.topLine()));
  // The bar counts lines: moving it puts that line at the top.
  m_view.verticalScrollBar()->setValue(40);
  EXPECT_EQ(m_view.topLine(), 40U);
  EXPECT_EQ(m_view.topLineOffset(), 0.0);
}

// -- Input method

TEST_F(BufferViewTest, InputMethodShowsPreeditAtTheCaretAndInsertsTheCommit) {
  open("ab\ncd");
  m_view.setCaretPosition(1);
  QInputMethodEvent preedit(u"пр"_s, {});
  QApplication::sendEvent(&m_view, &preedit);
  EXPECT_EQ(m_view.preeditText(), u"пр"_s);
  EXPECT_EQ(text(), "ab\ncd");
  m_view.repaint();
  ASSERT_TRUE(m_view.laidOutLength(0).has_value());
  // The composing text is shown inside the caret's line.
  EXPECT_EQ(*m_view.laidOutLength(0), 2);

  QInputMethodEvent commit;
  commit.setCommitString(u"привет"_s);
  QApplication::sendEvent(&m_view, &commit);
  EXPECT_TRUE(m_view.preeditText().isEmpty());
  EXPECT_EQ(text(), "a\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82" "b\ncd");

  // The surrounding text is the caret's line alone, without "cd". The cursor position counts
  // characters within it, 1 + 6 = 7, although the six Cyrillic letters take twelve bytes.
  EXPECT_EQ(m_view.inputMethodQuery(Qt::ImSurroundingText).toString(), u"aприветb"_s);
  EXPECT_EQ(m_view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 7);
  const QRect caret = m_view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(caret, m_view.caretRect());
  EXPECT_GT(caret.height(), 0);
}

// -- Accessibility

TEST_F(BufferViewTest, ScreenReaderReadsTextCaretAndSelection) {
  open("first\r\nsecond\nthird", {TextEncoding::Utf8, false, LineBreak::CrLf});
  m_view.setCaretPosition(9); // "se|cond"
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&m_view);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  QAccessibleTextInterface* textInterface = accessible->textInterface();
  ASSERT_NE(textInterface, nullptr);
  // Every line end counts as one character.
  EXPECT_EQ(textInterface->characterCount(), 18);
  EXPECT_EQ(textInterface->text(0, 18), u"first\nsecond\nthird"_s);
  EXPECT_EQ(textInterface->text(6, 12), u"second"_s);
  // Byte 9 is reported as 8, because the CR LF before it takes two bytes but counts as one
  // character. In the same way "third" starts at offset 13, after 5 + 1 + 6 + 1 characters.
  EXPECT_EQ(textInterface->cursorPosition(), 8);
  EXPECT_EQ(accessible->text(QAccessible::Value), u"second"_s);

  textInterface->setSelection(0, 13, 18);
  EXPECT_EQ(m_view.selectedText(), u"third"_s);
  int start = 0;
  int end = 0;
  textInterface->selection(0, &start, &end);
  EXPECT_EQ(start, 13);
  EXPECT_EQ(end, 18);
  EXPECT_FALSE(textInterface->characterRect(13).isEmpty());
  textInterface->setCursorPosition(3);
  EXPECT_EQ(m_view.caretPosition(), 3U);
}

TEST_F(BufferViewTest, ScreenReaderOffsetsFollowEditsFarFromTheStart) {
  std::string bytes;
  for (int line = 0; line < 10000; ++line) {
    bytes += line % 2 == 0 ? "ab\r\n" : "\xD0\x96y\n"; // "ab" CR LF, "Жy" LF: three characters each
  }
  open(bytes);
  QAccessibleTextInterface* textInterface = QAccessible::queryAccessibleInterface(&m_view)->textInterface();
  ASSERT_NE(textInterface, nullptr);
  EXPECT_EQ(textInterface->characterCount(), 30000);
  m_view.setCaretPosition(m_buffer->lineStart(9001) + 2); // after "Ж"
  EXPECT_EQ(textInterface->cursorPosition(), 9001 * 3 + 1);
  EXPECT_EQ(textInterface->text(9000 * 3, 9000 * 3 + 5), u"ab\nЖy"_s);

  // Letters typed near the start move every offset after them.
  m_view.setCaretPosition(m_buffer->lineStart(100));
  type(u"xyz"_s);
  EXPECT_EQ(textInterface->characterCount(), 30003);
  m_view.setCaretPosition(m_buffer->lineStart(9001) + 2);
  EXPECT_EQ(textInterface->cursorPosition(), 9001 * 3 + 1 + 3);
  textInterface->setCursorPosition(9001 * 3 + 3);
  EXPECT_EQ(m_view.caretPosition(), m_buffer->lineStart(9001));
}

/// What a screen reader was told, as a line of text a test can compare.
std::vector<QString> g_toldScreenReader;

// Turns an event into a line such as "inserted at 8: Ж". The event's type tells which class to
// cast to, and other kinds of event are ignored. Being a plain function it has no object to keep
// results in, so it appends to the global list.
void recordForScreenReader(QAccessibleEvent* event) {
  switch (event->type()) {
  case QAccessible::TextInserted: {
    const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
    g_toldScreenReader.push_back(u"inserted at %1: %2"_s.arg(inserted->changePosition()).arg(inserted->textInserted()));
    return;
  }
  case QAccessible::TextRemoved: {
    const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
    g_toldScreenReader.push_back(u"removed at %1: %2"_s.arg(removed->changePosition()).arg(removed->textRemoved()));
    return;
  }
  case QAccessible::TextUpdated: {
    const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
    // The position is filled in first and the two texts together in one call, so that a marker
    // such as "%3" inside the removed text is not itself replaced.
    g_toldScreenReader.push_back(u"replaced at %1: %2 by %3"_s.arg(updated->changePosition())
                                     .arg(updated->textRemoved(), updated->textInserted()));
    return;
  }
  case QAccessible::TextCaretMoved:
    g_toldScreenReader.push_back(
        u"caret at %1"_s.arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
    return;
  default:
    return;
  }
}

TEST_F(BufferViewTest, ScreenReadersAreToldOfEditsAtTheirCharacterOffsets) {
  // Line ends count one character each: "second" starts at offset 6, "third" at 13.
  open("first\r\nsecond\nthird", {TextEncoding::Utf8, false, LineBreak::CrLf});
  // Installed after open, so that nothing announced while the text is loaded is recorded.
  installAccessibleEventSink(recordForScreenReader);
  struct Case {
    const char* name;
    std::function<void()> edit;
    QStringList told;
  };
  // Each case goes on from the text the one before left, so the order matters. Byte 9 is offset 8,
  // where "Ж" goes in and is taken back. Bytes 7 to 13 are "second" at offset 6: the four
  // characters pasted over it put the caret at 10, and undoing that puts it at 6 + 6 = 12.
  const Case cases[] = {
      {"a letter typed", [&] { m_view.setCaretPosition(9); type(u"Ж"_s); },
       {u"inserted at 8: Ж"_s, u"caret at 9"_s}},
      {"a letter taken back", [&] { press(Qt::Key_Backspace); }, {u"removed at 8: Ж"_s, u"caret at 8"_s}},
      {"a line pasted over a word", [&] { m_view.setSelection(7, 13); m_view.insertText(u"2\nnd"_s); },
       {u"replaced at 6: second by 2\nnd"_s, u"caret at 10"_s}},
      {"the paste undone", [&] { m_view.undo(); }, {u"replaced at 6: 2\nnd by second"_s, u"caret at 12"_s}},
      {"a line end deleted", [&] { m_view.setCaretPosition(13); press(Qt::Key_Delete); },
       {u"removed at 12: \n"_s, u"caret at 12"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_toldScreenReader.clear();
    c.edit();
    // The edit, then where the caret went.
    ASSERT_GE(g_toldScreenReader.size(), 2U);
    EXPECT_EQ(QStringList(g_toldScreenReader.end() - 2, g_toldScreenReader.end()), c.told);
  }
  installAccessibleEventSink(nullptr);
}

// -- Scrolling, wrap and long lines

TEST_F(BufferViewTest, AnEditAboveTheTopLineLeavesTheTextOnScreenInPlace) {
  std::string bytes;
  for (int line = 0; line < 300; ++line) {
    bytes += "line " + std::to_string(line) + "\n";
  }
  // Looks the position up at the moment of the call, in the buffer then open. Each case opens a
  // new one, and an edit moves the line starts, so positions worked out in advance would be out of
  // date.
  const auto lineStart = [this](std::size_t line) { return m_buffer->lineStart(line); };
  struct Case {
    const char* name;
    std::function<void()> edit;
    QString topText;
  };
  const Case cases[] = {
      {"three lines from above dropped on the screen",
       [&] {
         m_view.setSelection(lineStart(10), lineStart(13));
         m_view.scrollToLine(100);
         m_view.moveSelection(lineStart(105));
       },
       u"line 100"_s},
      {"three lines moved from the screen to above, and the move undone",
       [&] {
         m_view.setSelection(lineStart(105), lineStart(108));
         m_view.moveSelection(lineStart(10));
         m_view.scrollToLine(103);
         ASSERT_EQ(m_buffer->lineText(m_view.topLine()), u"line 100"_s);
         m_view.undo();
       },
       u"line 100"_s},
      {"a line typed at the start of the top line shows at the top",
       [&] {
         m_view.scrollToLine(100);
         m_view.setCaretPosition(lineStart(100));
         // Text inserted exactly at the start of the top line is not above it, so here the view
         // keeps its place and shows the new line instead of pushing it out of sight.
         m_view.insertText(u"new\n"_s);
       },
       u"new"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(bytes);
    c.edit();
    EXPECT_EQ(m_buffer->lineText(m_view.topLine()), c.topText);
    EXPECT_TRUE(m_view.caretRect().intersects(m_view.viewport()->rect()));
  }
}

TEST_F(BufferViewTest, WordWrapKeepsTheTopLine) {
  std::string bytes;
  for (int line = 0; line < 300; ++line) {
    // The 200 letters are too wide for the view, so with wrap on each line takes several rows. The
    // scroll bar must still read 120, since it counts lines of text and not rows.
    bytes += "line " + std::to_string(line) + " " + std::string(200, 'w') + " words after\n";
  }
  open(bytes);
  m_view.scrollToLine(120);
  EXPECT_EQ(m_view.topLine(), 120U);
  m_view.setWordWrap(BufferView::WordWrap::On);
  EXPECT_EQ(m_view.topLine(), 120U);
  EXPECT_EQ(m_view.verticalScrollBar()->value(), 120);

  // Scrolling up measures lines above; coming back by as many pixels lands exactly
  // where it was.
  m_view.scrollByPixels(7);
  // After the 7 pixels the top is part of the way into a line. Keeping both the line and the
  // offset lets the check after scrolling away and back notice an error of a fraction of a row.
  const std::size_t line = m_view.topLine();
  const qreal offset = m_view.topLineOffset();
  m_view.scrollByPixels(-1000);
  EXPECT_LT(m_view.topLine(), 120U);
  m_view.scrollByPixels(1000);
  EXPECT_EQ(m_view.topLine(), line);
  EXPECT_DOUBLE_EQ(m_view.topLineOffset(), offset);

  m_view.setWordWrap(BufferView::WordWrap::Off);
  EXPECT_EQ(m_view.topLine(), line);
}

TEST_F(BufferViewTest, AVeryLongLineIsLaidOutOnlyAroundWhatIsShown) {
  const std::size_t length = 10U << 20;
  std::string bytes(length, 'x');
  // A space in every eighth byte gives word wrap plenty of places to break, so the line is left
  // unwrapped because of its length and not for want of spaces.
  for (std::size_t at = 7; at < length; at += 8) {
    bytes[at] = ' ';
  }
  bytes += "\nshort line";
  // With wrap on too: wrapping it would mean laying all of it out.
  for (const BufferView::WordWrap wrap : {BufferView::WordWrap::Off, BufferView::WordWrap::On}) {
    SCOPED_TRACE(wrap == BufferView::WordWrap::On ? "wrap on" : "wrap off");
    open(bytes);
    m_view.setWordWrap(wrap);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_buffer->isIndexed(); }));
    m_view.repaint();
    ASSERT_TRUE(m_view.laidOutLength(0).has_value());
    // Fewer than 20,000 characters may be laid out, of a line of more than ten million.
    EXPECT_LT(*m_view.laidOutLength(0), 20000);

    // At the end of the line, the stretch laid out is the one around the caret.
    press(Qt::Key_End);
    m_view.repaint();
    EXPECT_LT(*m_view.laidOutLength(0), 20000);
    // This holds with wrap on as well: the long line is not wrapped, so showing its end means
    // scrolling sideways.
    EXPECT_GT(m_view.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(m_view.caretRect().intersects(m_view.viewport()->rect()));
    type(u"Z"_s);
    // The letter takes the place of the line end at byte length and pushes it on by one. The short
    // line therefore starts at length + 2, the position measured below.
    EXPECT_EQ(m_buffer->byteAt(length), 'Z');
    if (wrap == BufferView::WordWrap::On) {
      // The wrapped line below stays where it is, however far the long one scrolls.
      const int shortLineLeft = m_view.characterRect(length + 2).left();
      EXPECT_GE(shortLineLeft, 0);
      EXPECT_LT(shortLineLeft, 10);
    }
    press(Qt::Key_Home);
    EXPECT_EQ(m_view.horizontalScrollBar()->value(), 0);
    m_view.setWordWrap(BufferView::WordWrap::Off);
  }
}

TEST_F(BufferViewTest, FirstScreenShowsBeforeALargeDocumentIsIndexed) {
  std::string bytes;
  bytes.reserve(std::size_t{40} << 20);
  while (bytes.size() < (std::size_t{40} << 20)) {
    bytes += "Lorem ipsum dolor sit amet\n";
  }
  open(bytes);
  m_view.setBackgroundColour(Qt::white);
  m_view.setTextColour(Qt::black);
  // Grabbing the viewport paints it directly, with no turn of the event loop since the text was
  // opened. That is why the index can be checked as unfinished straight after, before the wait
  // below lets it go on.
  const QImage image = m_view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The index is built a slice at a time between turns of the event loop; the text
  // is on screen already.
  EXPECT_FALSE(m_buffer->isIndexed());
  bool inked = false;
  for (int x = 0; x < 100 && !inked; ++x) {
    // Looks along one row of pixels, two above the baseline of the first line, where the letters'
    // strokes cross it. Whatever is not pure white counts as ink, so smoothed edges do too.
    inked = image.pixelColor(x, m_view.fontMetrics().ascent() - 2) != QColor(Qt::white);
  }
  EXPECT_TRUE(inked);
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_buffer->isIndexed(); }));
  // At 27 bytes a line, 40 MiB makes about 1.55 million lines. A maximum above a million shows
  // that the bar has grown to cover the whole indexed text.
  EXPECT_GT(m_view.verticalScrollBar()->maximum(), 1000000);
}

// -- Appearance

TEST_F(BufferViewTest, CaretBlinksWhileFocused) {
  open("text");
  m_view.setBackgroundColour(Qt::white);
  m_view.setTextColour(Qt::black);
  m_view.setCaretPosition(2);
  const QRect caret = m_view.caretRect();
  // Paints the viewport afresh on each call and reads one pixel at the caret's left edge, halfway
  // down. Black there means the caret is showing.
  const auto caretInked = [&] {
    const QImage image = m_view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image.pixelColor(caret.left(), caret.center().y()) == QColor(Qt::black);
  };
  ASSERT_TRUE(caretInked());
  // Waiting runs the event loop, so the blinking can go on. The caret has to vanish and then come
  // back, each within five seconds; the rate itself is not tested.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !caretInked(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(caretInked, 5000));
}


TEST_F(BufferViewTest, FindMatchSelectionAndCaretLineAreDrawnInTheirColours) {
  open("needle in a haystack\nsecond");
  const QColor find(255, 0, 255);
  const QColor caretLine(0, 200, 0);
  const QColor background(10, 20, 30);
  m_view.setFindHighlightColour(find);
  m_view.setCaretLineColour(caretLine);
  m_view.setBackgroundColour(background);
  const QColor selected(0, 0, 255);
  m_view.setSelectionColours(selected, Qt::white);
  // This also puts the caret on the second line, so the caret line colour belongs there, while the
  // find match stays on the first line and the colours do not mix.
  m_view.setSelection(24, 26); // "on" of "second"
  m_view.setFindHighlight(ByteRange{0, 6});
  const QImage image = m_view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect match = m_view.characterRect(1);
  // Position 22 is the "e" of "second", which starts at 21. It lies on the caret line but outside
  // the selection, so it must show the caret line colour and not the selection colour.
  const QRect secondLine = m_view.characterRect(22);
  // One pixel of exactly the given colour is enough, because the letter covers part of its
  // rectangle and its smoothed edges blend into other shades.
  const auto holds = [&image](const QRect& rect, const QColor& colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if (image.pixelColor(x, y) == colour) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(holds(match, find));
  EXPECT_TRUE(holds(secondLine, caretLine));
  EXPECT_TRUE(holds(m_view.characterRect(24), selected));
  EXPECT_FALSE(holds(secondLine, selected));
  EXPECT_TRUE(holds(QRect(5, 250, 10, 10), background));
}

TEST_F(BufferViewTest, FontChangeLaysOutAgain) {
  open("some text");
  // Makes sure the line is laid out in the old font first. A view that kept that layout would
  // return the same x after the change, where a font three times as large must move the sixth
  // character to the right.
  m_view.repaint();
  const int before = m_view.characterRect(5).left();
  QFont bigger = m_view.font();
  bigger.setPointSize(bigger.pointSize() * 3);
  m_view.setFont(bigger);
  EXPECT_GT(m_view.characterRect(5).left(), before);
}

} // namespace
} // namespace scrivlet
