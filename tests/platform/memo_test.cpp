#include "platform/memo.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

std::string allBytesExceptLineBreaks() {
  std::string bytes;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') {
      bytes += static_cast<char>(byte);
    }
  }
  return bytes;
}

TEST(Memo, EveryByteButLineBreaksSurvivesTheTextArea) {
  Memo memo;
  const std::string text = allBytesExceptLineBreaks() + "\r\n" + allBytesExceptLineBreaks();
  memo.setText(text);
  EXPECT_EQ(memo.text(), text);
}

TEST(Memo, NoBreakSpaceStaysNoBreakSpace) {
  Memo memo;
  memo.setText("a\xA0" "b");
  EXPECT_EQ(memo.text(), "a\xA0" "b");
}

TEST(Memo, LineEndsBecomeCrLf) {
  struct Case {
    const char* input;
    const char* text;
    int lineCount;
  };
  const Case cases[] = {
      {"", "", 0},
      {"one", "one", 1},
      {"one\r\n", "one\r\n", 1},
      {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd", 4},
      {"a\n\n", "a\r\n\r\n", 2},
      {"\r\r\n", "\r\n\r\n", 2},
  };
  for (const auto& c : cases) {
    Memo memo;
    memo.setText(c.input);
    EXPECT_EQ(memo.text(), c.text) << c.input;
    EXPECT_EQ(memo.lineCount(), c.lineCount) << c.input;
    EXPECT_FALSE(memo.isModified());
  }
}

TEST(Memo, CaretLineFollowsTheCaretOrTheSelectionStart) {
  Memo memo;
  memo.setText("zero\r\none\r\ntwo\r\nthree");
  memo.putCaretOnLine(2);
  EXPECT_EQ(memo.caretLine(), 2);
  EXPECT_EQ(memo.textCursor().positionInBlock(), 0);
  EXPECT_FALSE(memo.isModified());

  QTextCursor selection = memo.textCursor();
  selection.setPosition(6); // inside "one"
  selection.setPosition(18, QTextCursor::KeepAnchor);
  memo.setTextCursor(selection);
  EXPECT_EQ(memo.caretLine(), 1);
}

TEST(Memo, TypedCharactersOutsideTheCodePageBecomeQuestionMarks) {
  Memo memo;
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ä"));
  QApplication::sendEvent(&memo, &typed);
  QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ж"));
  QApplication::sendEvent(&memo, &cyrillic);
  EXPECT_EQ(memo.text(), "?\xE6");
  EXPECT_TRUE(memo.isModified());
}

TEST(Memo, ReadOnlyStillMovesTheCaretAndRefusesTyping) {
  Memo memo;
  memo.setText("one\r\ntwo\r\nthree");
  memo.setReadOnlyMode(true);
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.caretLine(), 1);
  QTest::keyClick(&memo, Qt::Key_X);
  EXPECT_EQ(memo.text(), "one\r\ntwo\r\nthree");
  memo.setReadOnlyMode(false);
  QTest::keyClick(&memo, Qt::Key_X);
  EXPECT_EQ(memo.text(), "one\r\nxtwo\r\nthree");
}

TEST(Memo, ScrollBarStyleCarriesTheWordWrap) {
  Memo memo;
  EXPECT_EQ(memo.scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(memo.isWordWrapOn());
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  memo.setText("text");
  memo.setModified(true);
  memo.setScrollBars(ScrollBars::Vertical);
  EXPECT_TRUE(memo.isWordWrapOn());
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo.text(), "text");
  EXPECT_TRUE(memo.isModified());
}

} // namespace
} // namespace scrivlet
