// A document's bytes through the text area and back, in every encoding: the slices
// the text area takes them in, the line ends each format keeps, and the characters
// an encoding lacks.

#include "platform/document_text.h"
#include "platform/memo.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

constexpr TextFileFormat kUtf8Lf{TextEncoding::Utf8, false, LineBreak::Lf};

/// Appends whole lines, then ASCII, until the text is exactly size bytes long.
void fillTo(std::string& text, std::size_t size, const std::string& line) {
  while (text.size() + line.size() <= size) {
    text += line;
  }
  text.resize(size, 'x');
}

/// A text longer than two of the text area's slices (a mebibyte each) whose slice
/// ends fall inside a two-byte character, between a CR and its LF, and inside a
/// four-byte character.
std::string textAcrossSliceEnds(const std::string& lineEnd) {
  const std::size_t slice = std::size_t{1} << 20;
  std::string text;
  fillTo(text, slice - 1, "Строка русского текста, которая тянется почти на семьдесят знаков" + lineEnd);
  text += "ж"; // its first byte ends the first slice
  fillTo(text, 2 * slice - 1, "Latin words fill the second slice of this text, line after line" + lineEnd);
  text += lineEnd; // with CR LF, the CR ends the second slice, which takes the LF along
  fillTo(text, 3 * slice - 2, "Ещё одна строка, и в ней тоже около семидесяти знаков текста" + lineEnd);
  text += "😀 конец"; // the third slice ends inside it
  return text;
}

TEST(DocumentText, LargeDocumentsComeBackByteForByteInTheirFormat) {
  struct Case {
    const char* what;
    std::string bytes;
    TextFileFormat format;
  };
  std::string everyByte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') {
      everyByte += static_cast<char>(byte);
    }
  }
  const Case cases[] = {
      {"UTF-8, LF", textAcrossSliceEnds("\n"), kUtf8Lf},
      {"UTF-8, CR LF", textAcrossSliceEnds("\r\n") + "\r\n", {TextEncoding::Utf8, false, LineBreak::CrLf}},
      // After the mark the open has skipped, a second one is a character of the text.
      {"UTF-8 text starting with U+FEFF", "\xEF\xBB\xBF" "a\rb\r", {TextEncoding::Utf8, false, LineBreak::Cr}},
      {"KOI8-R", everyByte + "\n" + everyByte, {TextEncoding::Koi8R, false, LineBreak::Lf}},
      {"CP866", everyByte + "\r\n" + everyByte, {TextEncoding::Cp866, false, LineBreak::CrLf}},
      {"1251", everyByte + "\r\n" + everyByte, {}},
  };
  for (const Case& c : cases) {
    Memo memo;
    memo.setText(c.bytes, c.format);
    EXPECT_TRUE(memo.fileBytes() == c.bytes) << c.what;
    EXPECT_EQ(memo.fileFormat(), c.format) << c.what;
    EXPECT_FALSE(memo.isModified()) << c.what;
  }
}

TEST(DocumentText, CharactersAreTheDocumentsOwn) {
  Memo memo;
  memo.setText("Привет,\r\nмир 中😀", {TextEncoding::Utf8, false, LineBreak::CrLf});
  EXPECT_EQ(memo.toPlainText(), u"Привет,\nмир 中😀"_s);
  EXPECT_EQ(memo.lineCount(), 2);
  memo.setText("\xF0\xD2\xC9\xD7\xC5\xD4\n\xE3\xC1\xD2\xD8", {TextEncoding::Koi8R, false, LineBreak::Lf});
  EXPECT_EQ(memo.toPlainText(), u"Привет\nЦарь"_s);
  memo.setText("\x8F\xE0\xA8\xA2\xA5\xE2\r\n\xF0", {TextEncoding::Cp866, false, LineBreak::CrLf});
  EXPECT_EQ(memo.toPlainText(), u"Привет\nЁ"_s);
  // The 1251 form of setText gives the 1251 format back.
  memo.setText("\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(memo.toPlainText(), u"Привет"_s);
  EXPECT_EQ(memo.fileFormat(), TextFileFormat{});
}

TEST(DocumentText, EachFormatWritesItsMarkItsLineEndsAndQuestionMarksForWhatItLacks) {
  const QString text = u"Ёж №1\u2029中😀\u2029"_s;
  struct Case {
    TextFileFormat format;
    std::string bytes;
  };
  const Case cases[] = {
      {{}, "\xA8\xE6 \xB9" "1\r\n???\r\n"},
      {{TextEncoding::Utf8, true, LineBreak::CrLf}, "\xEF\xBB\xBF" "Ёж №1\r\n中😀\r\n"},
      {kUtf8Lf, "Ёж №1\n中😀\n"},
      {{TextEncoding::Utf8, false, LineBreak::Cr}, "Ёж №1\r中😀\r"},
      {{TextEncoding::Koi8R, false, LineBreak::Lf}, "\xB3\xD6 ?1\n???\n"},
      {{TextEncoding::Cp866, false, LineBreak::CrLf}, "\xF0\xA6 \xFC" "1\r\n???\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeTextAreaText(text, c.format), c.bytes) << encodingName(c.format.encoding);
  }
}

void type(Memo& memo, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(&memo, &press);
}

TEST(DocumentText, TypedCharactersStayWhenTheEncodingHoldsThem) {
  struct Case {
    TextFileFormat format;
    std::string saved;
  };
  const Case cases[] = {
      // An 8-bit encoding gives each half of the emoji's surrogate pair a '?'.
      {kUtf8Lf, "中😀№╬"},
      {{TextEncoding::Koi8R, false, LineBreak::Lf}, "????\xBE"},
      {{TextEncoding::Cp866, false, LineBreak::CrLf}, "???\xFC\xCE"},
      {{}, "???\xB9?"},
  };
  for (const Case& c : cases) {
    Memo memo;
    memo.setText({}, c.format);
    for (const QString& typed : {u"中"_s, u"😀"_s, u"№"_s, u"╬"_s}) {
      type(memo, typed);
    }
    EXPECT_EQ(memo.fileBytes(), c.saved) << encodingName(c.format.encoding);
  }
}

} // namespace
} // namespace scrivlet
