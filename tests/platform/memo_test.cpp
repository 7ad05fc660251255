#include "platform/memo.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

#include <chrono>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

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

// The loader converts and inserts 32 KiB of bytes at a time; a slice of no time is
// one such piece.
constexpr std::size_t kPieceBytes = std::size_t{32} << 10;
constexpr std::chrono::steady_clock::duration kOnePiece{0};

TEST(MemoLoader, SlicesGiveTheTextThatSetTextGives) {
  // A CR LF across the end of the first piece, a lone CR ending the second, a LF
  // opening the fourth, and no line break at the end.
  std::string text(kPieceBytes - 1, '\xE0');
  text += "\r\n";
  text += std::string(kPieceBytes - 1, 'b') + "\r";
  text += std::string(kPieceBytes, 'c') + "\nd";
  Memo whole;
  whole.setText(text);

  Memo memo;
  memo.setText("the document before");
  memo.setModified(true);
  {
    MemoLoader loader(memo, text);
    EXPECT_TRUE(memo.isEmpty());
    int slices = 0;
    while (!loader.isComplete()) {
      loader.loadNextSlice(kOnePiece);
      ++slices;
      EXPECT_TRUE(memo.isLoading());
      EXPECT_TRUE(memo.isReadOnly()) << "a text still coming in takes no edits";
      EXPECT_FALSE(memo.isModified());
      EXPECT_FALSE(memo.document()->isUndoRedoEnabled());
      EXPECT_EQ(memo.textCursor().position(), 0) << "the reader starts at the top";
    }
    EXPECT_EQ(slices, 4);
    EXPECT_EQ(loader.loadedBytes(), text.size());
  }
  EXPECT_FALSE(memo.isLoading());
  EXPECT_FALSE(memo.isReadOnly());
  EXPECT_TRUE(memo.document()->isUndoRedoEnabled());
  EXPECT_FALSE(memo.document()->isUndoAvailable());
  EXPECT_EQ(memo.text(), whole.text());
  EXPECT_EQ(memo.lineCount(), 4);
}

TEST(MemoLoader, LinesCountOnceTheirLineBreakHasArrived) {
  const std::string text = std::string(kPieceBytes, 'a') + "\r\nlast";
  Memo memo;
  {
    MemoLoader loader(memo, text);
    loader.loadNextSlice(kOnePiece);
    // Line 0 has no line break yet: it may go on in the next slice.
    EXPECT_FALSE(memo.holdsLine(0));
    loader.loadNextSlice(kOnePiece);
    ASSERT_TRUE(loader.isComplete());
    EXPECT_TRUE(memo.holdsLine(0));
    // The last line has no line break: it counts only once the loading has ended.
    EXPECT_FALSE(memo.holdsLine(1));
  }
  EXPECT_TRUE(memo.holdsLine(1));
  EXPECT_FALSE(memo.holdsLine(2));
  EXPECT_FALSE(memo.holdsLine(-1));
}

TEST(MemoLoader, ReadOnlyModeChosenWhileLoadingHoldsOnceTheTextIsIn) {
  for (const bool chosen : {false, true}) {
    Memo memo;
    memo.setReadOnlyMode(!chosen);
    const std::string text(2 * kPieceBytes, 'a');
    {
      MemoLoader loader(memo, text);
      loader.loadNextSlice(kOnePiece);
      memo.setReadOnlyMode(chosen);
      EXPECT_TRUE(memo.isReadOnly());
      EXPECT_EQ(memo.isReadOnlyMode(), chosen);
      loader.loadNextSlice(kOnePiece);
    }
    EXPECT_EQ(memo.isReadOnly(), chosen);
    QTest::keyClick(&memo, Qt::Key_X);
    EXPECT_EQ(memo.isModified(), !chosen);
  }
}

TEST(MemoLoader, Utf8PiecesEndBetweenCharactersAndKeepTheFormat) {
  // Two-byte letters and a four-byte emoji run across every piece end; a CR LF
  // straddles one of them.
  std::string text;
  while (text.size() < 3 * kPieceBytes) {
    text += "\xD0\xB6\xF0\x9F\x98\x80a";
  }
  text.insert(kPieceBytes - 1, "\r\n");
  text += "\rend";
  const TextFileFormat format{TextEncoding::Utf8, true, LineBreak::Lf};
  Memo memo;
  {
    MemoLoader loader(memo, text, format);
    while (!loader.isComplete()) {
      loader.loadNextSlice(kOnePiece);
    }
  }
  QString expected = QString::fromUtf8(text);
  expected.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
  EXPECT_TRUE(memo.toPlainText() == expected);
  EXPECT_EQ(memo.fileFormat(), format);
}

TEST(MemoTextReader, Utf8PiecesKeepSurrogatePairsWholeAndTheMarkFirst) {
  // The first 256 Ki-character piece would end inside an emoji's surrogate pair.
  std::string body = "bb";
  while (body.size() < (std::size_t{1} << 20)) {
    body += "a\xF0\x9F\x98\x80";
  }
  body += "\nend";
  const TextFileFormat format{TextEncoding::Utf8, true, LineBreak::Lf};
  Memo memo;
  memo.setText(body, format);
  MemoTextReader reader(memo);
  while (!reader.isComplete()) {
    reader.readNextSlice(kOnePiece);
  }
  EXPECT_TRUE(reader.takeText() == std::string(kUtf8ByteOrderMark) + body);
}

TEST(MemoTextReader, SlicesGiveTheTextAsItWasWhenTheReaderWasMade) {
  // Three pieces of 256 Ki characters, with line breaks and a no-break space.
  std::string text;
  while (text.size() < (std::size_t{600} << 10)) {
    text += allBytesExceptLineBreaks() + "\r\n";
  }
  text += "\xA0";
  Memo memo;
  memo.setText(text);
  MemoTextReader reader(memo);
  memo.insertPlainText(QStringLiteral("typed meanwhile"));
  int slices = 0;
  while (!reader.isComplete()) {
    reader.readNextSlice(kOnePiece);
    ++slices;
  }
  EXPECT_EQ(slices, 3);
  EXPECT_EQ(reader.readCharacters(), reader.totalCharacters());
  EXPECT_TRUE(reader.takeText() == text);
}

} // namespace
} // namespace scrivlet
