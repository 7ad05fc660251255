// A document's bytes through the text area and back, in every encoding: the line
// ends each format keeps, the characters of each encoding, and the characters an
// encoding lacks.

#include "bufferview/buffer_text_view.h"
#include "platform/document_text.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <limits>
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

QString wholeText(const TextView& view) {
  return view.textBetween(0, std::numeric_limits<qsizetype>::max());
}

/// A text of some hundred kilobytes, in prose-like lines.
std::string largeText(const std::string& lineEnd) {
  std::string text;
  fillTo(text, std::size_t{200} << 10,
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
    BufferTextView memo;
    memo.setText(c.bytes, c.format);
    EXPECT_TRUE(memo.fileBytes() == c.bytes) << c.what;
    EXPECT_EQ(memo.fileFormat(), c.format) << c.what;
    EXPECT_FALSE(memo.isModified()) << c.what;
  }
}

TEST(DocumentText, CharactersAreTheDocumentsOwn) {
  BufferTextView memo;
  memo.setText("Привет,\r\nмир 中😀", {TextEncoding::Utf8, false, LineBreak::CrLf});
  EXPECT_EQ(wholeText(memo), u"Привет,\nмир 中😀"_s);
  EXPECT_EQ(memo.lineCount(), 2);
  memo.setText("\xF0\xD2\xC9\xD7\xC5\xD4\n\xE3\xC1\xD2\xD8", {TextEncoding::Koi8R, false, LineBreak::Lf});
  EXPECT_EQ(wholeText(memo), u"Привет\nЦарь"_s);
  memo.setText("\x8F\xE0\xA8\xA2\xA5\xE2\r\n\xF0", {TextEncoding::Cp866, false, LineBreak::CrLf});
  EXPECT_EQ(wholeText(memo), u"Привет\nЁ"_s);
  // The 1251 form of setText gives the 1251 format back.
  memo.setText("\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(wholeText(memo), u"Привет"_s);
  EXPECT_EQ(memo.fileFormat(), TextFileFormat{});
}

void type(BufferTextView& memo, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(&memo, &press);
}

TEST(DocumentText, TypedCharactersStayWhenTheEncodingHoldsThem) {
  struct Case {
    TextFileFormat format;
    std::string saved;
  };
  const Case cases[] = {
      // An 8-bit encoding gives each character it lacks one '?', the emoji too.
      {kUtf8Lf, "中😀№╬"},
      {{TextEncoding::Koi8R, false, LineBreak::Lf}, "???\xBE"},
      {{TextEncoding::Cp866, false, LineBreak::CrLf}, "??\xFC\xCE"},
      {{}, "??\xB9?"},
  };
  for (const Case& c : cases) {
    BufferTextView memo;
    memo.setText({}, c.format);
    for (const QString& typed : {u"中"_s, u"😀"_s, u"№"_s, u"╬"_s}) {
      type(memo, typed);
    }
    EXPECT_EQ(memo.fileBytes(), c.saved) << encodingName(c.format.encoding);
  }
}

} // namespace
} // namespace scrivlet
