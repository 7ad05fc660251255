// The text area driven only through TextView, as the program's commands drive it: a
// load in slices, the search going round the ends, the file's bytes written back, the
// caret and the view, and the signals that tell of changes.

#include "bufferview/buffer_text_view.h"
#include "platform/text_view.h"
#include "support/scripted_dialog_host.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

constexpr std::chrono::steady_clock::duration kOnePiece{0};

/// The most a slice of a load takes here, in bytes, so that a document of a few of
/// them goes in over several slices.
constexpr std::size_t kSliceBytes = std::size_t{32} << 10;

/// Russian UTF-8 over several load slices, with LF, CR LF and CR line ends and the
/// word "жаворонок" once near the start (in capitals) and once near the end.
std::string mixedDocument() {
  std::string text = "первая строка\nЖАВОРОНОК поёт\r\n";
  while (text.size() < 3 * kSliceBytes) {
    text += "строка текста без слова\n";
  }
  return text + "в конце жаворонок\rпоследняя";
}

/// The text view, reached only through TextView.
class TextViewContract : public ::testing::Test {
protected:
  TextViewContract() { m_view.limitLoadSlices(kSliceBytes); }

  TextView& textView() { return m_view; }

private:
  BufferTextView m_view;
};

TEST_F(TextViewContract, LoadsInSlicesFindsRoundTheEndsAndWritesBackTheBytesLoaded) {
  TextView& view = textView();
  view.setText("the text before", TextFileFormat{});
  view.setModified(true);
  QSignalSpy loads(&view.changes(), &TextViewSignals::loadStarted);
  QSignalSpy changes(&view.changes(), &TextViewSignals::textChanged);
  const std::string bytes = mixedDocument();
  const TextFileFormat format{TextEncoding::Utf8, false, LineBreak::Lf};
  {
    const std::unique_ptr<TextLoader> loader = view.beginLoad(bytes, format);
    EXPECT_EQ(loads.count(), 1);
    // One view empties itself and takes the text slice by slice, the other takes it
    // at once and finds its lines slice by slice: in both, no line is there before
    // the first slice, and the first line after it is the new text's.
    EXPECT_FALSE(view.holdsLine(0));
    EXPECT_EQ(view.fileFormat(), format);
    int slices = 0;
    while (!loader->isComplete()) {
      loader->loadNextSlice(kOnePiece);
      ++slices;
      if (slices == 1) {
        ASSERT_TRUE(view.holdsLine(0));
        EXPECT_EQ(view.lineText(0), u"первая строка"_s) << "the text before is gone";
      }
      EXPECT_TRUE(view.isLoading());
      EXPECT_FALSE(view.isModified());
    }
    EXPECT_GT(slices, 1);
    EXPECT_EQ(loader->loadedBytes(), bytes.size());
  }
  EXPECT_FALSE(view.isLoading());
  EXPECT_GE(changes.count(), 1);
  EXPECT_EQ(view.lineText(0), u"первая строка"_s);
  EXPECT_EQ(view.lineText(1), u"ЖАВОРОНОК поёт"_s);
  EXPECT_EQ(view.lineText(view.lineCount() - 1), u"последняя"_s);
  EXPECT_EQ(view.lineText(view.lineCount()), QString());
  EXPECT_EQ(view.textBetween(7, 20), u"строка\nЖАВОРО"_s);

  // Forward and backward, each going round once; the matches by text position.
  const CaseBlindNeedle needle(u"жаворонок"_s);
  const qsizetype first = 14;
  const auto last = static_cast<qsizetype>(QString::fromUtf8(bytes).indexOf(u"жаворонок"_s)) - 1; // a CR LF folded
  const auto expectMatch = [&](SearchDirection direction, qsizetype from, qsizetype position, bool wrapped) {
    const std::optional<DocumentMatch> match = view.find(needle, direction, from);
    ASSERT_TRUE(match.has_value()) << from;
    EXPECT_EQ(match->position, position) << from;
    EXPECT_EQ(match->length, 9);
    EXPECT_EQ(match->wrapped, wrapped) << from;
  };
  expectMatch(SearchDirection::Forward, 0, first, false);
  expectMatch(SearchDirection::Forward, first + 1, last, false);
  expectMatch(SearchDirection::Forward, last + 1, first, true);
  expectMatch(SearchDirection::Backward, first, last, true);
  expectMatch(SearchDirection::Backward, last, first, false);
  EXPECT_EQ(view.find(CaseBlindNeedle(u"соловей"_s), SearchDirection::Forward, 0), std::nullopt);

  const DocumentMatch match = *view.find(needle, SearchDirection::Forward, first + 1);
  view.showMatch(match);
  EXPECT_EQ(view.selectionStart(), last);
  EXPECT_EQ(view.selectionEnd(), last + 9);
  EXPECT_EQ(view.textBetween(view.selectionStart(), view.selectionEnd()), u"жаворонок"_s);
  EXPECT_EQ(view.caretLine(), view.lineCount() - 2);
  view.collapseSelectionToStart();
  EXPECT_EQ(view.selectionStart(), last);
  EXPECT_EQ(view.selectionEnd(), last);
  EXPECT_FALSE(view.isModified()) << "a search changes nothing";

  // The file's bytes come out in slices exactly as they went in.
  const std::unique_ptr<FileBytesReader> reader = view.beginFileBytesRead();
  while (!reader->isComplete()) {
    reader->readNextSlice(kOnePiece);
  }
  EXPECT_TRUE(reader->takeBytes() == bytes);
}

TEST_F(TextViewContract, TellsOfEditsAndLoadsAndTheSearchSeesEdits) {
  TextView& view = textView();
  {
    // A load that puts an empty text into an empty view still counts as a change.
    const TextChangeWatch watch(view);
    view.setText({}, TextFileFormat{});
    EXPECT_TRUE(watch.textChanged());
  }
  view.setText("one\r\ntwo", TextFileFormat{});
  const TextChangeWatch watch(view);
  view.putCaretOnLine(1);
  view.selectAll();
  view.setModified(true);
  view.setReadOnlyMode(true);
  view.setScrollBars(ScrollBars::Vertical);
  EXPECT_FALSE(watch.textChanged()) << "moving, selecting and switching are no edits";
  view.setReadOnlyMode(false);
  view.putCaretOnLine(1);
  QTest::keyClick(&view.widget(), Qt::Key_X);
  EXPECT_TRUE(watch.textChanged());
  EXPECT_EQ(view.lineText(1), u"xtwo"_s);
  const std::optional<DocumentMatch> typed = view.find(CaseBlindNeedle(u"XTW"_s), SearchDirection::Forward, 0);
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->position, 4);
}

TEST(BufferTextViewClipboard, ASelectionBeyondTheLimitIsRefusedWithAPlainMessage) {
  testing::ScriptedDialogHost dialogs;
  BufferTextView view;
  view.setText("alpha beta");
  view.limitClipboardBytes(4);
  QApplication::clipboard()->setText(u"before"_s);
  view.selectAll();
  view.copy();
  view.cut();
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
  EXPECT_EQ(view.text(), "alpha beta");
  const std::string message =
      "Выделен слишком большой фрагмент текста для буфера обмена (больше 64 МБ). Выделите меньше.";
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{message, message}));
}

TEST_F(TextViewContract, CaretMovesByLinesAndALineBeyondTheTextMovesNothing) {
  TextView& view = textView();
  view.widget().resize(300, 200);
  view.setText("zero\r\none\r\ntwo\r\n", TextFileFormat{});
  EXPECT_EQ(view.lineCount(), 3);
  view.putCaretOnLine(1);
  EXPECT_EQ(view.caretLine(), 1);
  const ReaderPlace onLineOne = view.readerPlace();
  view.stepDown();
  EXPECT_EQ(view.caretLine(), 2);
  EXPECT_NE(view.readerPlace(), onLineOne);
  view.putCaretOnLine(3); // the empty last line is a place for the caret
  EXPECT_EQ(view.caretLine(), 3);
  view.putCaretOnLine(1);
  for (const int beyond : {4, 99}) {
    view.putCaretOnLine(beyond);
    EXPECT_EQ(view.readerPlace(), onLineOne) << beyond;
  }
  EXPECT_FALSE(view.holdsLine(3));
  EXPECT_TRUE(view.holdsLine(2));
}

} // namespace
} // namespace scrivlet
