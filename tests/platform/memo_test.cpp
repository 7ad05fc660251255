/*
 * Checks that bytes put into a Memo come back as expected, whether they go in at once with setText
 * or piece by piece through MemoLoader, and whether they come out through text, fileBytes or
 * MemoTextReader. In these tests text gives CR LF line ends, while fileBytes can restore the ends
 * a file had. A MemoLoader keeps the area read-only and without undo for as long as it exists, so
 * the tests put it in an inner scope and look at the finished state after that scope closes.
 */
#include "platform/memo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

// The 254 bytes include zero, so the result must be handled by its length and never as a C string.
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

// Qt's own toPlainText turns U+00A0 into an ordinary space, so a text taken from it directly would
// fail here. The literal is split because the b would otherwise be read as another hexadecimal
// digit.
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
  // A line end at the very end opens no further line, so "a\n\n" has two lines and an empty text
  // none. In "\r\r\n" the first CR stands alone and the second pairs with the LF, which makes two.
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
  // The event carries its character as text, with no key code. CP1251 has no place for ä, whereas
  // ж is byte 0xE6 there.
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
  // Text and modified flag are set before the style changes, to show that turning on the wrap
  // disturbs neither.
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
// With no time allowed, the number of slices follows from the sizes alone and not from the speed
// of the machine.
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
  // The text and modified flag left from before must both be gone as soon as loading starts.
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
    // The text is three pieces and 3 bytes long, 98307 bytes in all, so a fourth slice is needed
    // for the rest.
    EXPECT_EQ(slices, 4);
    EXPECT_EQ(loader.loadedBytes(), text.size());
  }
  EXPECT_FALSE(memo.isLoading());
  EXPECT_FALSE(memo.isReadOnly());
  EXPECT_TRUE(memo.document()->isUndoRedoEnabled());
  // Loading must not be a step that can be undone, or an undo could take the whole document away.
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
    // Starts from the opposite mode, so that the final state can only come from the choice made
    // during loading.
    memo.setReadOnlyMode(!chosen);
    const std::string text(2 * kPieceBytes, 'a');
    {
      MemoLoader loader(memo, text);
      loader.loadNextSlice(kOnePiece);
      memo.setReadOnlyMode(chosen);
      // While loading, the area refuses edits whatever was chosen; the chosen mode is reported
      // separately until it can take effect.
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
    text += "\xD0\xB6\xF0\x9F\x98\x80" "a";
  }
  // The repeated unit is 7 bytes long and 32767 is 7 times 4681, so the insertion falls between
  // two units and splits no character. The CR becomes the last byte of the first 32 KiB and the LF
  // the first byte after it.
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
  // The pairs go first; replacing lone CRs before them would turn each CR LF into two line breaks.
  expected.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
  EXPECT_TRUE(memo.toPlainText() == expected);
  EXPECT_EQ(memo.fileFormat(), format);
}

TEST(MemoTextReader, Utf8PiecesKeepSurrogatePairsWholeAndTheMarkFirst) {
  // The first 256 Ki-character piece would end inside an emoji's surrogate pair.
  std::string body = "bb";
  // Each round adds three UTF-16 units, and with "bb" in front the high surrogates sit at
  // positions divisible by 3. Position 262143 is one of them, so a cut after 262144 units would
  // part it from its other half.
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
  // The mark comes from the format, not from the body, and must appear once, ahead of all pieces.
  // Comparing inside EXPECT_TRUE keeps a failure from printing a megabyte of text.
  EXPECT_TRUE(reader.takeBytes() == std::string(kUtf8ByteOrderMark) + body);
}

TEST(MemoTextReader, SlicesGiveTheTextAsItWasWhenTheReaderWasMade) {
  // Three pieces of 256 Ki characters, with line breaks and a no-break space.
  std::string text;
  // 2400 rounds of 256 bytes, each CR LF counting as one character in the document, give about
  // 612000 characters: more than two pieces of 262144 and fewer than three.
  while (text.size() < (std::size_t{600} << 10)) {
    text += allBytesExceptLineBreaks() + "\r\n";
  }
  text += "\xA0";
  Memo memo;
  memo.setText(text);
  MemoTextReader reader(memo);
  // This edit comes after the reader was made and must not show up in what it delivers.
  memo.insertPlainText(QStringLiteral("typed meanwhile"));
  int slices = 0;
  while (!reader.isComplete()) {
    reader.readNextSlice(kOnePiece);
    ++slices;
  }
  EXPECT_EQ(slices, 3);
  EXPECT_EQ(reader.readCharacters(), reader.totalCharacters());
  EXPECT_TRUE(reader.takeBytes() == text);
}

/// A file's bytes put into a text area as an open does: in the encoding its bytes
/// tell, or in the one given.
void openBytes(Memo& memo, const std::string& bytes, std::optional<TextEncoding> encoding = std::nullopt) {
  const std::optional<DocumentBytes> document =
      encoding ? readTextFileAs(bytes, *encoding) : std::optional(detectTextFileFormat(bytes));
  // Reading in a chosen encoding may yield nothing. The assertion then leaves this helper only,
  // with the memo still holding its earlier text.
  ASSERT_TRUE(document.has_value());
  memo.setText(document->text, document->format);
}

TEST(Memo, UneditedTextComesBackWithEveryLineEndAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<TextEncoding> encoding; ///< chosen, else told by the bytes
    std::string saved;                    ///< empty: the bytes themselves
  };
  const std::string bom(kUtf8ByteOrderMark);
  const Case cases[] = {
      {"UTF-8, mixed, last line without an end", "один\r\nдва\nтри\rчетыре\r\nпять", std::nullopt, ""},
      {"UTF-8, mixed, ending with a line end", "один\nдва\r\n\r\n\n\r\r", std::nullopt, ""},
      {"UTF-8 with a mark", bom + "ж\r\nж\nж\n", std::nullopt, ""},
      {"UTF-8 break characters",
       "ж\u2028в строке\u2029\u2029\uFDD0a\uFDD1\r\n\u2029b\n\uFDD1", std::nullopt, ""},
      {"KOI8-R, mixed", "\xF0\xD2\r\n\xC9\n\xD7\n\r\xC5", TextEncoding::Koi8R, ""},
      {"CP866, mixed", "\x8F\r\n\xE0\r\xA8\r\n\n", TextEncoding::Cp866, ""},
      {"Windows-1251 is written with CR LF", "a\nb\rc\r\nd\n", std::nullopt, "a\r\nb\r\nc\r\nd\r\n"},
  };
  for (const Case& c : cases) {
    Memo memo;
    openBytes(memo, c.bytes, c.encoding);
    EXPECT_EQ(memo.fileBytes(), c.saved.empty() ? c.bytes : c.saved) << c.what;
  }
}

TEST(Memo, AnyMixOfLineEndsAndBreakCharactersComesBackUnedited) {
  // Texts drawn from pieces that meet in every order: a CR before a LF of another
  // line end, a CR before a U+2029, line ends first and last.
  const char* const utf8Pieces[] = {"\r", "\n", "\r\n", "\u2028", "\u2029", "\uFDD0", "\uFDD1", "ж", "a", "😀"};
  const char* const eightBitPieces[] = {"\r", "\n", "\r\n", "\xE0", "a", "\x1A"};
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(2026);
  const auto draw = [&random](const auto& pieces) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) {
      text += pieces[random() % std::size(pieces)];
    }
    return text;
  };
  // One memo takes all the documents in turn, so line ends remembered from one must not leak into
  // the next.
  Memo memo;
  for (int round = 0; round < 300; ++round) {
    const std::string utf8 = "ж" + draw(utf8Pieces);
    openBytes(memo, utf8, TextEncoding::Utf8);
    ASSERT_EQ(memo.fileBytes(), utf8);
    const std::string eightBit = draw(eightBitPieces);
    for (const TextEncoding encoding : {TextEncoding::Koi8R, TextEncoding::Cp866}) {
      openBytes(memo, eightBit, encoding);
      ASSERT_EQ(memo.fileBytes(), eightBit) << encodingName(encoding);
    }
  }
}

TEST(Memo, BreakCharactersShowAsLineBreaksAndAreTold) {
  Memo memo;
  openBytes(memo, "a\u2028b\u2029c\uFDD0d\uFDD1e", TextEncoding::Utf8);
  // Three of the four characters start a new block, which makes four blocks out of five letters.
  EXPECT_EQ(memo.document()->blockCount(), 4) << "U+2028 breaks a line inside its block";
  EXPECT_EQ(memo.ownLineEnd(0), LineEnd::ParagraphSeparator);
  EXPECT_EQ(memo.ownLineEnd(1), LineEnd::NoncharacterFdd0);
  EXPECT_EQ(memo.ownLineEnd(2), LineEnd::NoncharacterFdd1);
  EXPECT_TRUE(memo.holdsUnicodeBreakCharacters());
  for (const std::string bytes : {"\u2028", "\u2029", "\uFDD0", "\uFDD1"}) {
    EXPECT_TRUE(holdsUnicodeBreakCharacters("ж" + bytes)) << bytes;
  }
  // Their neighbours in UTF-8 are plain characters.
  EXPECT_FALSE(holdsUnicodeBreakCharacters("\u2027\u202A\uFDCF\uFDD2 \xE2\x80"));
  // Opening a plain text in the same memo must also clear what was noted about the previous one.
  openBytes(memo, "ж\nж");
  EXPECT_FALSE(memo.holdsUnicodeBreakCharacters());
}

TEST(Memo, EditedLinesTakeTheUsualLineEndAndTheOthersKeepTheirs) {
  // LF is the usual line end; "two" ends in CR LF and "three" in U+2029.
  const std::string original = "one\ntwo\r\nthree\u2029four\nfive\n";
  // Caret positions count every line end as one, CR LF included: "one" takes 0 to 2, its end is at
  // 3, and "two" starts at 4.
  const int two = 4;
  const int three = 8;
  struct Case {
    const char* what;
    int caret;
    std::function<void(Memo&)> edit;
    std::string saved;
  };
  const auto press = [](Qt::Key key) { return [key](Memo& memo) { QTest::keyClick(&memo, key); }; };
  const auto typeLine = [](Memo& memo) {
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, u"new"_s);
  };
  const auto paste = [](Memo& memo) {
    QGuiApplication::clipboard()->setText(u"X\nY"_s);
    memo.paste();
  };
  const auto pressThenUndo = [](Memo& memo) {
    QTest::keyClick(&memo, Qt::Key_Return);
    memo.undo();
  };
  // When a line is split, its own end stays with the part that comes last: Enter inside "two" ends
  // "tw" with LF, and the remaining "o" keeps the CR LF. When two lines are joined, the end
  // between them disappears and the second line's end remains. An undone split has to bring the
  // original bytes back, with no LF left over.
  const Case cases[] = {
      {"Enter inside a line", two + 2, press(Qt::Key_Return), "one\ntw\no\r\nthree\u2029four\nfive\n"},
      {"Enter at a line's start", two, press(Qt::Key_Return), "one\n\ntwo\r\nthree\u2029four\nfive\n"},
      {"a new line after a line", two + 3, typeLine, "one\ntwo\r\nnew\nthree\u2029four\nfive\n"},
      {"lines pasted inside a line", three + 2, paste, "one\ntwo\r\nthX\nYree\u2029four\nfive\n"},
      {"Backspace joins two lines", three, press(Qt::Key_Backspace), "one\ntwothree\u2029four\nfive\n"},
      {"Delete joins two lines", three + 5, press(Qt::Key_Delete), "one\ntwo\r\nthreefour\nfive\n"},
      {"a split undone", two + 2, pressThenUndo, original},
  };
  for (const Case& c : cases) {
    Memo memo;
    openBytes(memo, original);
    QTextCursor caret(memo.document());
    caret.setPosition(c.caret);
    memo.setTextCursor(caret);
    c.edit(memo);
    EXPECT_EQ(QString::fromStdString(memo.fileBytes()), QString::fromStdString(c.saved)) << c.what;
  }
}

TEST(MemoLoader, LineEndsAreKeptAcrossPiecesAndSlices) {
  // Lines alternate between CR LF and LF, with a U+2029 cut by a piece's end and a
  // CR LF across another; a CR stands alone now and then. The reader takes the text
  // in two pieces of its own.
  std::string utf8 = "ж";
  for (int line = 0; utf8.size() < 10 * kPieceBytes; ++line) {
    utf8 += "line";
    // Every seventh line from the first ends in a lone CR; of the others, even ones end in CR LF
    // and odd ones in LF.
    utf8 += line % 7 == 0 ? "\r" : line % 2 == 0 ? "\r\n" : "\n";
  }
  // The separator takes three bytes in UTF-8, so its first byte closes the first 32 KiB and the
  // other two open the next.
  utf8.insert(kPieceBytes - 1, "\u2029");
  utf8.insert(2 * kPieceBytes - 1, "\r\n");
  std::string eightBit;
  for (const char byte : utf8) {
    // Bytes beyond ASCII all become one letter byte, so the text keeps its length and its CR and
    // LF bytes keep their offsets. The separator turns into three ordinary characters.
    eightBit += static_cast<unsigned char>(byte) < 0x80 ? byte : '\xC0';
  }
  const TextFileFormat utf8Format = readTextFileAs(utf8, TextEncoding::Utf8)->format;
  const TextFileFormat koi8rFormat = readTextFileAs(eightBit, TextEncoding::Koi8R)->format;
  for (const auto& [bytes, format] : {std::pair(utf8, utf8Format), std::pair(eightBit, koi8rFormat)}) {
    Memo memo;
    {
      MemoLoader loader(memo, bytes, format);
      while (!loader.isComplete()) {
        loader.loadNextSlice(kOnePiece);
      }
    }
    // The loader's scope has closed by now, so the reader works on a finished document.
    MemoTextReader reader(memo);
    while (!reader.isComplete()) {
      reader.readNextSlice(kOnePiece);
    }
    EXPECT_TRUE(reader.takeBytes() == bytes) << encodingName(format.encoding);
  }
}

} // namespace
} // namespace scrivlet
