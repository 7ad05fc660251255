// The search behind the find bar: the case-blind needle, and the copy of the text
// that the text area keeps in step with its document so that a search costs only a
// scan.

#include "platform/code_page.h"
#include "platform/memo.h"
#include "platform/text_search.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextDocument>

#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

// The text area keeps a copy of its text in step for the search; whatever happens
// to the text, the copy must read as the text does.
TEST(MemoSearchCopy, StaysInStepWithLoadsEditsUndoAndPastes) {
  Memo textArea;
  QTextDocument& document = *textArea.document();
  const auto lineBreaksAsNewLines = [](QStringView text) {
    return text.toString().replace(QChar(QChar::ParagraphSeparator), u'\n');
  };
  const auto expectInStep = [&](const char* step) {
    EXPECT_TRUE(lineBreaksAsNewLines(textArea.search().textOf(document)) == lineBreaksAsNewLines(document.toRawText()))
        << step;
  };
  // A load of several slices, with a CR LF across a slice end.
  std::string loaded = std::string(MemoLoader::kPieceBytes - 1, '\xE0') + "\r\n";
  for (int line = 0; line < 5000; ++line) {
    loaded += cp1251FromUtf8("Строка номер ") + std::to_string(line) + "\r\n";
  }
  textArea.setText(loaded);
  expectInStep("load");

  std::mt19937 random(20261215);
  const auto anywhere = [&] { return static_cast<int>(random() % static_cast<unsigned>(document.characterCount())); };
  const QString pieces[] = {u"ё"_s, u"x"_s, u"две\nстроки"_s, QString(), u"\u00A0Ж"_s, u"конец\n"_s};
  for (int round = 0; round < 300; ++round) {
    QTextCursor cursor(&document);
    cursor.setPosition(anywhere());
    switch (random() % 7) {
    case 0: // typing at the caret, then a backspace
      textArea.setTextCursor(cursor);
      QTest::keyClicks(&textArea, u"abc"_s);
      QTest::keyClick(&textArea, Qt::Key_Backspace);
      break;
    case 1: // a selection replaced by a piece that may hold line breaks
      cursor.setPosition(anywhere(), QTextCursor::KeepAnchor);
      cursor.insertText(pieces[random() % std::size(pieces)]);
      break;
    case 2: // a deletion across lines
      cursor.setPosition(std::min(anywhere(), cursor.position() + 200), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      break;
    case 3:
      document.undo();
      break;
    case 4:
      document.redo();
      break;
    case 5: // at the very end of the text
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(pieces[random() % std::size(pieces)]);
      break;
    case 6: // a paste of text with line breaks
      textArea.setTextCursor(cursor);
      QApplication::clipboard()->setText(u"вставка\nещё"_s);
      textArea.paste();
      break;
    }
    // Searches come now and then, so that edits pile up between them too.
    if (random() % 5 == 0) {
      expectInStep("edit");
    }
  }
  expectInStep("edits");
  EXPECT_EQ(textArea.search().copiesTaken(), 0U) << "the copy was kept in step, never taken again";
  textArea.setPlainText(u"всё заменено\nсразу"_s);
  expectInStep("setPlainText");
  textArea.setText(cp1251FromUtf8("новый\r\nдокумент"));
  expectInStep("second load");
  document.undo();
  textArea.clear();
  expectInStep("clear");
  EXPECT_EQ(textArea.search().copiesTaken(), 0U);
}

TEST(CaseBlindNeedle, FindsAtTheEdgesOfTheText) {
  const QString text = u"Абв где абв"_s;
  const CaseBlindNeedle needle(u"АБВ"_s);
  struct Case {
    SearchDirection direction;
    qsizetype from;
    std::optional<qsizetype> found;
  };
  const Case cases[] = {
      {SearchDirection::Forward, 0, 0},       {SearchDirection::Forward, 1, 8},
      {SearchDirection::Forward, 8, 8},       {SearchDirection::Forward, 9, std::nullopt},
      {SearchDirection::Forward, 99, std::nullopt}, {SearchDirection::Forward, -1, std::nullopt},
      {SearchDirection::Backward, 11, 8},     {SearchDirection::Backward, 99, 8},
      {SearchDirection::Backward, 8, 0},      {SearchDirection::Backward, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = c.direction == SearchDirection::Forward ? needle.findForward(text, c.from)
                                                               : needle.findBackward(text, c.from);
    EXPECT_EQ(found, c.found) << static_cast<int>(c.direction) << " from " << c.from;
  }
  EXPECT_EQ(CaseBlindNeedle(QString()).findForward(text, 0), std::nullopt);
  EXPECT_EQ(CaseBlindNeedle(u"абв где абв и ещё"_s).findForward(text, 0), std::nullopt);
  EXPECT_EQ(CaseBlindNeedle(u"абв где абв и ещё"_s).findBackward(text, 11), std::nullopt);
}

} // namespace
} // namespace scrivlet
