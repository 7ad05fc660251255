// The text buffer's edges: what it writes back, how typed text becomes bytes, lines
// and columns in UTF-8, and which edits undo together.

#include "buffer_model.h"
#include "platform/code_page.h"
#include "textbuffer/text_buffer.h"
#include "textbuffer/text_codec.h"
#include "textbuffer/undo_grouping.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;
using model::writtenBytes;

// The braces follow the field order of TextFileFormat, with the byte-order mark before the line
// break, while the parameters put the line break first because more cases below set it. Swapping
// either order alone would pass a value to the wrong field.
TextFileFormat formatOf(TextEncoding encoding, LineBreak lineBreak = LineBreak::CrLf, bool byteOrderMark = false) {
  return {encoding, byteOrderMark, lineBreak};
}

TEST(TextBuffer, UneditedDocumentWritesBackByteForByte) {
  struct Case {
    std::string bytes;
    TextFileFormat format;
  };
  // The first two texts mix line ends that differ from the one their format names, so writing back
  // must copy the stored bytes and not normalise them. The empty text checks that the same edits
  // also work where position 1 already lies beyond the end.
  const Case cases[] = {
      {cp1251FromUtf8("Строка\r\nвторая\nтретья\rи \x98 конец\r"), formatOf(TextEncoding::Windows1251)},
      {"\xEF\xBB\xBF\xD0\x96\r\n\n", formatOf(TextEncoding::Utf8, LineBreak::Lf, true)},
      {"\xE1\xC2\r", formatOf(TextEncoding::Koi8R, LineBreak::Cr)},
      {"", formatOf(TextEncoding::Cp866)},
  };
  for (const Case& c : cases) {
    TextBuffer buffer(storedOriginalBytes(c.bytes), c.format);
    EXPECT_EQ(writtenBytes(buffer), c.bytes);
    // Edits undone leave the same bytes.
    buffer.insert(1, u"xyz\n"_s);
    // In the one-byte texts this takes an original byte together with the typed x, so the removal
    // crosses from original into typed text. Both edits have the default origin and form separate
    // steps, hence two undos.
    buffer.remove(0, 2);
    buffer.undo();
    buffer.undo();
    EXPECT_EQ(writtenBytes(buffer), c.bytes);
    EXPECT_FALSE(buffer.isModified());
  }
}

TEST(TextBuffer, EditedDocumentKeepsTheLineEndsOfUntouchedLines) {
  TextBuffer buffer(storedOriginalBytes("a\nb\r\nc\rd"), formatOf(TextEncoding::Utf8, LineBreak::Lf));
  // Position 6 lies after the c and before its CR. The typed CR LF is stored as the format's LF,
  // while the CR that now follows Y stays as it was.
  buffer.insert(6, u"X\r\nY"_s);
  EXPECT_EQ(writtenBytes(buffer), "a\nb\r\ncX\nY\rd");
  // Removes the LF after a, which joins the first two lines; the CR LF and the CR further on are
  // untouched.
  buffer.remove(1, 2);
  EXPECT_EQ(writtenBytes(buffer), "ab\r\ncX\nY\rd");
}

TEST(TextBuffer, CrAndLfOfTwoPiecesAreOneLineEnd) {
  TextBuffer buffer(storedOriginalBytes("ab\r\ncd"), formatOf(TextEncoding::Utf8, LineBreak::Lf));
  // The model gets the same edits as the buffer, and disagreement() gives an empty string as long
  // as the two match.
  model::BufferModel model{buffer.format(), "ab\r\ncd", {}, {}, {}};
  // The LF taken out and typed again: the CR is the original's, the LF typed.
  buffer.remove(3, 4);
  model.remove(3, 4);
  EXPECT_EQ(model::disagreement(buffer, model), "");
  buffer.insert(3, u"\n"_s);
  model.insert(3, u"\n"_s);
  // Three spans, "ab\r", "\n" and "cd", prove that the CR and the LF really sit in different
  // pieces. Without that, the line count below would not test a pair split across a boundary.
  ASSERT_EQ(buffer.spanCount(), 3U);
  EXPECT_EQ(model::disagreement(buffer, model), "");
  EXPECT_EQ(buffer.lineCount(), 2U);
  // A line end typed between them makes three.
  buffer.insert(3, u"\n"_s);
  model.insert(3, u"\n"_s);
  EXPECT_EQ(model::disagreement(buffer, model), "");
  // The text is now "ab\r\n\ncd": the CR pairs with the LF right after it, and the second LF ends
  // an empty line.
  EXPECT_EQ(buffer.lineCount(), 3U);
}

TEST(TextBuffer, WritesInPiecesNeverTheWholeText) {
  TextBuffer buffer(storedOriginalBytes("one two three"), formatOf(TextEncoding::Windows1251));
  buffer.insert(4, u"and "_s);
  std::size_t pieces = 0;
  std::size_t longest = 0;
  buffer.write([&](std::string_view piece) {
    ++pieces;
    longest = std::max(longest, piece.size());
  });
  // The insertion splits the original, so the pieces are "one ", "and " and "two three", of 4, 4
  // and 9 bytes. The longest is well short of the 17 bytes of the whole.
  EXPECT_EQ(pieces, 3U);
  EXPECT_EQ(longest, 9U);
}

TEST(TextCodec, TypedTextInEachEncoding) {
  struct Case {
    TextFileFormat format;
    QString text;
    std::string bytes;
  };
  // LF, CR LF and a lone CR in typed text each count as one line end and become the format's own,
  // so "\r\n\r" gives two LFs in UTF-8 and not three.
  const Case cases[] = {
      {formatOf(TextEncoding::Windows1251), u"Ёж €\n"_s, "\xA8\xE6 \x88\r\n"},
      {formatOf(TextEncoding::Koi8R, LineBreak::Lf), u"Ёж\r\n"_s, "\xB3\xD6\n"},
      {formatOf(TextEncoding::Cp866, LineBreak::Cr), u"Ёж\r"_s, "\xF0\xA6\r"},
      {formatOf(TextEncoding::Utf8, LineBreak::Lf), u"Ж\r\n\r"_s, "\xD0\x96\n\n"},
      // Characters an 8-bit encoding lacks become one '?' each, a pair included.
      {formatOf(TextEncoding::Windows1251), u"日\U0001F600a"_s, "??a"},
      {formatOf(TextEncoding::Koi8R), u"€"_s, "?"},
      {formatOf(TextEncoding::Utf8), u"\U0001F600"_s, "\xF0\x9F\x98\x80"},
      // A surrogate without its partner is no character.
      {formatOf(TextEncoding::Utf8), QString(QChar(0xD800)) + u"a"_s + QChar(0xDC00), "?a?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeText(c.text, c.format), c.bytes) << c.text.toStdString();
  }
}

TEST(TextBuffer, LinesAndColumnsOfUtf8CountUtf16Units) {
  // Line 1 is a ж 😀 b at bytes 2, 3-4, 5-8, 9; their UTF-16 columns are 0, 1, 2-3, 4.
  const TextBuffer buffer(storedOriginalBytes("x\na\xD0\xB6\xF0\x9F\x98\x80" "b\r\n"),
                          formatOf(TextEncoding::Utf8, LineBreak::Lf));
  struct Case {
    std::size_t column;
    std::size_t position;
  };
  // Column 3 falls between the two halves of the surrogate pair and goes back to byte 5, where the
  // character starts. Columns 5 and 99 both give 10, the end of the line's text before its CR LF,
  // so a column never runs into the line end or the next line.
  const Case cases[] = {{0, 2}, {1, 3}, {2, 5}, {3, 5}, {4, 9}, {5, 10}, {99, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.positionOf({1, c.column}), c.position) << c.column;
  }
  EXPECT_EQ(buffer.textPositionOf(5), (TextPosition{1, 2}));
  EXPECT_EQ(buffer.textPositionOf(9), (TextPosition{1, 4}));
  EXPECT_EQ(buffer.textPositionOf(12), (TextPosition{2, 0}));
  // A line past the last one gives the end of the text, whatever the column.
  EXPECT_EQ(buffer.positionOf({7, 0}), buffer.size());
  EXPECT_EQ(buffer.lineText(1), u"aж\U0001F600b"_s);
}

TEST(TextBuffer, Utf8TextDecodesEveryByteAsInOnePiece) {
  // A U+FEFF that starts the text (not a byte-order mark of the format) is a
  // character; bytes that are not UTF-8, also at the very end, become U+FFFD.
  const TextBuffer buffer(storedOriginalBytes("\xEF\xBB\xBF" "a\xD0 b\r\n\xD0"),
                          formatOf(TextEncoding::Utf8, LineBreak::Lf));
  // The lone D0 before the space is replaced by itself and the space survives. The CR LF comes out
  // as a single LF, so decoded text does not show which line end was stored.
  EXPECT_EQ(buffer.text(0, buffer.size()), u"\uFEFFa\uFFFD b\n\uFFFD"_s);
}

TEST(TextBuffer, ColumnsOfAnEightBitEncodingAreBytes) {
  const TextBuffer buffer(storedOriginalBytes(cp1251FromUtf8("ab\r\nжук")), formatOf(TextEncoding::Windows1251));
  EXPECT_EQ(buffer.positionOf({1, 2}), 6U);
  EXPECT_EQ(buffer.positionOf({0, 5}), 2U);
  EXPECT_EQ(buffer.textPositionOf(7), (TextPosition{1, 3}));
}

TEST(UndoGrouping, TypingContinuesOnlyWhereTheLastTypedCharacterEnded) {
  struct Case {
    const char* name;
    std::optional<std::size_t> typingEnd;
    EditOrigin origin;
    std::size_t position;
    QString text;
    bool continues;
  };
  // A run goes on when it is open, the origin is typing, the position equals the run's end and the
  // text is one character. CR LF and a surrogate pair are two UTF-16 units yet count as one, so a
  // plain length check would break the run on them.
  const Case cases[] = {
      {"NextLetter", 5, EditOrigin::Typing, 5, u"a"_s, true},
      {"Enter", 5, EditOrigin::Typing, 5, u"\n"_s, true},
      {"CrLfIsOneCharacter", 5, EditOrigin::Typing, 5, u"\r\n"_s, true},
      {"SurrogatePair", 5, EditOrigin::Typing, 5, u"\U0001F600"_s, true},
      {"NoRunOpen", std::nullopt, EditOrigin::Typing, 5, u"a"_s, false},
      {"Elsewhere", 5, EditOrigin::Typing, 4, u"a"_s, false},
      {"TwoCharacters", 5, EditOrigin::Typing, 5, u"ab"_s, false},
      {"Paste", 5, EditOrigin::Command, 5, u"a"_s, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(continuesTyping(c.typingEnd, c.origin, c.position, c.text), c.continues) << c.name;
  }
}

TEST(TextBuffer, TypingUndoesAsOneStepUntilARunEnds) {
  TextBuffer buffer(storedOriginalBytes("!"), formatOf(TextEncoding::Utf8));
  std::size_t at = 0;
  for (const QString& letter : {u"ж"_s, u"у"_s, u"к"_s}) {
    // insert() returns the bytes it stored, not the characters: each of these letters takes 2 in
    // UTF-8, so the position reaches 6 after the third.
    at += buffer.insert(at, letter, EditOrigin::Typing);
  }
  // The space goes in at 6, exactly where the run ended, so without this call it would join the
  // first step.
  buffer.endTypingRun(); // a pause
  for (const QString& letter : {u" "_s, u"и"_s}) {
    at += buffer.insert(at, letter, EditOrigin::Typing);
  }
  buffer.insert(at, u"!"_s, EditOrigin::Command); // a paste
  EXPECT_EQ(writtenBytes(buffer), "жук и!!");
  // undo() returns where the change took place: 9 for the paste, then 6 and 0 for the starts of
  // the two typed runs.
  EXPECT_EQ(buffer.undo(), std::optional<std::size_t>(9));
  EXPECT_EQ(writtenBytes(buffer), "жук и!");
  EXPECT_EQ(buffer.undo(), std::optional<std::size_t>(6));
  EXPECT_EQ(writtenBytes(buffer), "жук!");
  EXPECT_EQ(buffer.undo(), std::optional<std::size_t>(0));
  EXPECT_EQ(writtenBytes(buffer), "!");
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(buffer.undo(), std::nullopt);
  // redo() returns the end of the text it brought back, here the 6 bytes of the first run.
  EXPECT_EQ(buffer.redo(), std::optional<std::size_t>(6));
  EXPECT_EQ(writtenBytes(buffer), "жук!");
}

// A wiped buffer is an empty text of its format with no history, which no longer
// reads its original bytes, so that their holder can overwrite them.
TEST(TextBuffer, WipeLeavesAnEmptyTextThatLetsGoOfItsOriginal) {
  const auto original = std::make_shared<StoredOriginalBytes>("секрет\r\nстрока");
  const TextFileFormat format = formatOf(TextEncoding::Utf8, LineBreak::Lf);
  TextBuffer buffer(original, format);
  std::size_t at = buffer.size();
  for (int letter = 0; letter < 100; ++letter) { // typed bytes outgrow their first store
    at += buffer.insert(at, u"ж"_s, EditOrigin::Typing);
  }
  // Leaves a step to redo, so that the canRedo() check after the wipe has something to prove.
  buffer.undo();
  buffer.wipe();
  EXPECT_EQ(writtenBytes(buffer), "");
  EXPECT_EQ(buffer.lineCount(), 1U);
  EXPECT_EQ(buffer.format(), format);
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_FALSE(buffer.canRedo());
  EXPECT_FALSE(buffer.isModified());
  // The local pointer is the one owner left. This has to hold before the original is overwritten,
  // since a buffer still reading it would show the zeros.
  EXPECT_EQ(original.use_count(), 1) << "the buffer still holds its original";

  original->wipe();
  EXPECT_EQ(original->bytes().find_first_not_of('\0'), std::string_view::npos);
  // The wiped buffer stays usable and takes new text without its original.
  buffer.insert(0, u"новый"_s, EditOrigin::Typing);
  EXPECT_EQ(writtenBytes(buffer), "новый");
}

TEST(TextBuffer, UndoAndRedoBreakATypingRun) {
  TextBuffer buffer(storedOriginalBytes(""), formatOf(TextEncoding::Windows1251));
  buffer.insert(0, u"a"_s, EditOrigin::Typing);
  buffer.insert(1, u"b"_s, EditOrigin::Typing);
  buffer.undo();
  buffer.redo();
  // Position 2 is where "ab" ended, so by position alone c would continue the run. Had it joined,
  // the undo below would take out all three letters.
  buffer.insert(2, u"c"_s, EditOrigin::Typing);
  buffer.undo();
  EXPECT_EQ(writtenBytes(buffer), "ab");
}

TEST(TextBuffer, ReplaceUndoesAsOneStepAndTypingOverASelectionRunsOn) {
  TextBuffer buffer(storedOriginalBytes("alpha\r\nbeta"), formatOf(TextEncoding::Windows1251));
  // A paste over a selection: its line end becomes the document's.
  EXPECT_EQ(buffer.replace(3, 9, u"X\nY"_s), 4U);
  EXPECT_EQ(writtenBytes(buffer), "alpX\r\nYta");
  // The undo gives 9, the end of the restored "ha\r\nbe": 6 bytes from position 3. The redo gives
  // 7, the end of the 4 bytes put in its place.
  EXPECT_EQ(buffer.undo(), std::optional<std::size_t>(9));
  EXPECT_EQ(writtenBytes(buffer), "alpha\r\nbeta");
  EXPECT_EQ(buffer.redo(), std::optional<std::size_t>(7)); // after what came back
  EXPECT_EQ(writtenBytes(buffer), "alpX\r\nYta");
  buffer.undo();
  // A letter typed over a selection, and the letters after it, undo together.
  buffer.replace(0, 5, u"o"_s, EditOrigin::Typing);
  // The typed replacement leaves a run open at 1, right after the o, so k joins the same step as
  // the removal of "alpha".
  buffer.insert(1, u"k"_s, EditOrigin::Typing);
  EXPECT_EQ(writtenBytes(buffer), "ok\r\nbeta");
  buffer.undo();
  EXPECT_EQ(writtenBytes(buffer), "alpha\r\nbeta");
  // Nothing put in place: a removal; nothing replaced: an insert.
  buffer.replace(0, 2, u""_s);
  // Each of these two calls makes one step, so two undos empty the history.
  buffer.replace(0, 0, u"AL"_s);
  EXPECT_EQ(writtenBytes(buffer), "ALpha\r\nbeta");
  buffer.undo();
  buffer.undo();
  EXPECT_FALSE(buffer.canUndo());
}

TEST(EditSpans, APositionFollowsTheChangesAndOneStretchHoldsThemAll) {
  // In a text of 100 bytes, a position at 50.
  struct Case {
    const char* name;
    // A change is a position, the bytes removed there and the bytes inserted there. Positions in a
    // later change refer to the text as the earlier changes left it.
    std::vector<EditSpan> changes;
    std::size_t after;
    // The stretch is its start, its end in the text before the changes and its end in the text
    // after them.
    ChangedStretch stretch;
  };
  // In the case of the moved bytes, taking 3 at 10 shifts the position from 50 to 47, and the
  // insertion at 57 lies after it. That 57 is byte 60 of the old text, and the inserted bytes end
  // at 60 in the new one, which gives {10, 60, 60}. With no change, the empty stretch sits at the
  // end of the text.
  const Case cases[] = {
      {"an insertion before it", {{10, 0, 5}}, 55, {10, 10, 15}},
      {"an insertion at it leaves it", {{50, 0, 5}}, 50, {50, 50, 55}},
      {"a removal before it", {{10, 5, 0}}, 45, {10, 15, 10}},
      {"a removal over it", {{40, 20, 0}}, 40, {40, 60, 40}},
      {"a replacement after it", {{60, 5, 1}}, 50, {60, 65, 61}},
      {"bytes moved from before it to after it", {{10, 3, 0}, {57, 0, 3}}, 47, {10, 60, 60}},
      {"no change", {}, 50, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(positionAfter(c.changes, 50), c.after);
    EXPECT_EQ(changedStretch(c.changes, 100), c.stretch);
  }
}

TEST(TextBuffer, UndoAndRedoTellTheChangesTheyWouldMake) {
  TextBuffer buffer(storedOriginalBytes("hello world"), formatOf(TextEncoding::Windows1251));
  EXPECT_TRUE(buffer.undoChanges().empty());
  buffer.replace(6, 11, u"there!"_s);
  // The replacement goes first, then the word comes back.
  const std::vector<EditSpan> undoing{{6, 6, 0}, {6, 0, 5}};
  EXPECT_EQ(buffer.undoChanges(), undoing);
  // The buffer holds the 12 bytes of "hello there!". Undoing changes bytes 6 to 12, and the 5
  // bytes of "world" then end at 11.
  EXPECT_EQ(changedStretch(undoing, buffer.size()), (ChangedStretch{6, 12, 11}));
  buffer.undo();
  EXPECT_EQ(writtenBytes(buffer), "hello world");
  // Redoing also lists the removal first: 5 bytes out at 6, then the 6 of "there!" in at the same
  // place.
  const std::vector<EditSpan> redoing{{6, 5, 0}, {6, 0, 6}};
  EXPECT_EQ(buffer.redoChanges(), redoing);
  buffer.redo();
  EXPECT_TRUE(buffer.redoChanges().empty());
}

TEST(TextBuffer, ModifiedUntilUndoneBackToTheSavedText) {
  TextBuffer buffer(storedOriginalBytes("text"), formatOf(TextEncoding::Windows1251));
  EXPECT_FALSE(buffer.isModified());
  buffer.insert(4, u"!"_s, EditOrigin::Typing);
  EXPECT_TRUE(buffer.isModified());
  buffer.markSaved();
  EXPECT_FALSE(buffer.isModified());
  buffer.insert(5, u"?"_s, EditOrigin::Typing); // joins the saved step, yet changes the text
  EXPECT_TRUE(buffer.isModified());
  // Takes back "!" and "?" together, as they share a step. The saved "text!" lies in the middle of
  // that step, so neither this undo nor the redo after it lands on it.
  buffer.undo();
  EXPECT_TRUE(buffer.isModified()); // "text": not what was saved
  buffer.redo();
  EXPECT_TRUE(buffer.isModified());
  buffer.remove(5, 6);
  EXPECT_TRUE(buffer.isModified()); // the same bytes, but by another history
  // The first undo brings back the "?", the second takes out the joined step.
  buffer.undo();
  buffer.undo();
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(writtenBytes(buffer), "text");
  EXPECT_TRUE(buffer.isModified());
}

TEST(TextBuffer, PositionsBeyondTheEndMeanTheEnd) {
  TextBuffer buffer(storedOriginalBytes("ab"), formatOf(TextEncoding::Windows1251));
  buffer.insert(99, u"c"_s);
  buffer.remove(1, 99);
  // Both ends lie beyond the text, so nothing is removed. The next call has its end before its
  // start and removes nothing either.
  buffer.remove(5, 9);
  buffer.remove(1, 0);
  EXPECT_EQ(writtenBytes(buffer), "a");
  EXPECT_EQ(buffer.text(0, 99), u"a"_s);
  EXPECT_EQ(buffer.lineStart(5), 1U);
  EXPECT_EQ(buffer.lineEnd(5), 1U);
}

} // namespace
} // namespace scrivlet
