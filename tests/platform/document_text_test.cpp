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

/// All the characters a decoder gives, slice after slice.
QString decodeInSlices(std::string_view bytes, TextEncoding encoding) {
  TextAreaDecoder decoder(bytes, encoding);
  QString text;
  QString slice;
  while (!decoder.atEnd()) {
    decoder.decodeNext(slice);
    text += slice;
  }
  return text;
}

QString withLineEndsFolded(QString text) {
  return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

TEST(DocumentText, SlicesEndingAnywhereGiveTheSameCharacters) {
  // Each sequence is put at every place around the end of a slice.
  const std::string sequences[] = {"\r\n", "ж", "中", "😀", "\xEF\xBB\xBF" /* U+FEFF */, "\r\r\n"};
  const std::size_t slice = TextAreaDecoder::kSliceBytes;
  for (const std::string& sequence : sequences) {
    for (std::size_t before = slice - 5; before <= slice + 1; ++before) {
      std::string bytes;
      fillTo(bytes, before, "Строка текста, и в ней около пятидесяти знаков\r\n");
      bytes += sequence + "конец\n";
      const QString expected = withLineEndsFolded(QString::fromUtf8(bytes));
      ASSERT_EQ(decodeInSlices(bytes, TextEncoding::Utf8), expected) << sequence << " after " << before;
    }
  }
  // 8-bit slices: a CR LF across a slice's end is one line end.
  for (std::size_t before = slice - 2; before <= slice + 1; ++before) {
    std::string bytes(before, 'a');
    bytes += "\r\n\x86";
    const QString expected = QString(qsizetype(before), u'a') + u"\nЖ"_s;
    EXPECT_EQ(decodeInSlices(bytes, TextEncoding::Cp866), expected) << before;
  }
}

/// A text over two slices long, in prose-like lines.
std::string largeText(const std::string& lineEnd) {
  std::string text;
  fillTo(text, 2 * TextAreaDecoder::kSliceBytes + 1000,
         "Строка русского текста, которая тянется почти на семьдесят знаков 中" + lineEnd);
  return text + "😀" + lineEnd;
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
      {"UTF-8, LF", largeText("\n"), kUtf8Lf},
      {"UTF-8, CR LF", largeText("\r\n"), {TextEncoding::Utf8, false, LineBreak::CrLf}},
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
