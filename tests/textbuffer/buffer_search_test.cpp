// Find over a text buffer: Cyrillic case-blind in each encoding, matches across
// pieces and line ends, in both directions, whichever character of the needle the
// search anchors on.

#include "buffer_model.h"
#include "textbuffer/buffer_search.h"
#include "textbuffer/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

TextBuffer bufferOf(const QString& text, TextEncoding encoding, LineBreak lineBreak = LineBreak::CrLf) {
  const TextFileFormat format{encoding, false, lineBreak};
  return TextBuffer(storedOriginalBytes(model::encode(text, format)), format);
}

std::optional<QString> foundText(const TextBuffer& buffer, const std::optional<ByteRange>& match) {
  if (!match) {
    return std::nullopt;
  }
  return buffer.text(match->start, match->end);
}

TEST(BufferSearch, CyrillicIsCaseBlindInEveryEncoding) {
  struct Case {
    const char* name;
    QString text;
    QString needle;
    std::optional<QString> found;
  };
  const Case cases[] = {
      {"LowerFindsUpper", u"Летит ЖАВОРОНОК."_s, u"жаворонок"_s, u"ЖАВОРОНОК"_s},
      {"UpperFindsMixed", u"летит жАвОрОнОк"_s, u"ЖАВОРОНОК"_s, u"жАвОрОнОк"_s},
      {"YoBothWays", u"ёлка и ЁЖ"_s, u"Ёж"_s, u"ЁЖ"_s},
      {"YeIsNotYo", u"ёж"_s, u"еж"_s, std::nullopt},
      {"LatinToo", u"Scrivlet"_s, u"SCRIV"_s, u"Scriv"_s},
      {"Absent", u"слово"_s, u"слива"_s, std::nullopt},
      {"Empty", u"слово"_s, u""_s, std::nullopt},
  };
  for (const TextEncoding encoding : kTextEncodings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::string(encodingName(encoding)));
      const TextBuffer buffer = bufferOf(c.text, encoding);
      const BufferNeedle needle(c.needle, encoding);
      EXPECT_EQ(foundText(buffer, findForward(buffer, needle, 0)), c.found);
      EXPECT_EQ(foundText(buffer, findBackward(buffer, needle, buffer.size())), c.found);
    }
  }
}

TEST(BufferSearch, BothDirectionsFromAPosition) {
  for (const TextEncoding encoding : kTextEncodings) {
    SCOPED_TRACE(std::string(encodingName(encoding)));
    const TextBuffer buffer = bufferOf(u"кот Кот КОТ"_s, encoding);
    const BufferNeedle needle(u"кот"_s, encoding);
    const std::size_t second = buffer.positionOf({0, 4});
    const std::size_t third = buffer.positionOf({0, 8});
    EXPECT_EQ(findForward(buffer, needle, 1)->start, second);
    EXPECT_EQ(findForward(buffer, needle, second)->start, second);
    EXPECT_EQ(findForward(buffer, needle, third + 1), std::nullopt);
    EXPECT_EQ(findBackward(buffer, needle, third)->start, second);
    // A match that starts before the position may end after it.
    EXPECT_EQ(findBackward(buffer, needle, third + 1)->start, third);
    EXPECT_EQ(findBackward(buffer, needle, 0), std::nullopt);
  }
}

TEST(BufferSearch, MatchesSpanPiecesAndLineEnds) {
  for (const TextEncoding encoding : kTextEncodings) {
    for (const LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
      SCOPED_TRACE(std::string(encodingName(encoding)) + " " + std::to_string(static_cast<int>(lineBreak)));
      TextBuffer buffer = bufferOf(u"раз\nдва"_s, encoding, lineBreak);
      // "рАЗ" typed into its middle: the word now lies across three pieces.
      const std::size_t middle = buffer.positionOf({0, 1});
      buffer.insert(middle, u"аз Р"_s);
      ASSERT_EQ(buffer.lineText(0), u"раз Раз"_s);
      ASSERT_GE(buffer.spanCount(), 3U);
      const BufferNeedle word(u"РАЗ"_s, encoding);
      EXPECT_EQ(foundText(buffer, findForward(buffer, word, 1)), u"Раз"_s);
      EXPECT_EQ(foundText(buffer, findBackward(buffer, word, buffer.size())), u"Раз"_s);
      EXPECT_EQ(findBackward(buffer, word, buffer.lineStart(0) + 1)->start, 0U);
      // A line end of the needle matches the document's, whatever it is.
      const BufferNeedle acrossLines(u"АЗ\r\nДВ"_s, encoding);
      EXPECT_EQ(foundText(buffer, findForward(buffer, acrossLines, 0)), u"аз\nдв"_s);
      EXPECT_EQ(foundText(buffer, findBackward(buffer, acrossLines, buffer.size())), u"аз\nдв"_s);
    }
  }
}

TEST(BufferSearch, LineEndsMatchWholeAndOnlyWhole) {
  // CR LF, LF and CR, with the CR LF split between the original and what was typed.
  TextBuffer buffer(storedOriginalBytes("a\rXc\rd"), {TextEncoding::Windows1251, false, LineBreak::Lf});
  buffer.remove(2, 3);
  buffer.insert(2, u"\nb\n"_s);
  ASSERT_EQ(model::writtenBytes(buffer), "a\r\nb\nc\rd");
  ASSERT_EQ(buffer.spanCount(), 3U);
  const BufferNeedle lineEnd(u"\n"_s, TextEncoding::Windows1251);
  EXPECT_EQ(findForward(buffer, lineEnd, 0), (ByteRange{1, 3}));
  // From inside the CR LF, the next line end is the LF of line 1, not its half.
  EXPECT_EQ(findForward(buffer, lineEnd, 2), (ByteRange{4, 5}));
  EXPECT_EQ(findForward(buffer, lineEnd, 5), (ByteRange{6, 7}));
  EXPECT_EQ(findBackward(buffer, lineEnd, 4), (ByteRange{1, 3}));
  const BufferNeedle twoLines(u"B\nC\nD"_s, TextEncoding::Windows1251);
  EXPECT_EQ(findForward(buffer, twoLines, 0), (ByteRange{3, 8}));
}

TEST(BufferSearch, CharactersBeyondTheEncodingAndTheBasicPlane) {
  const TextBuffer cp1251 = bufferOf(u"цена 5 €, µ"_s, TextEncoding::Windows1251);
  EXPECT_TRUE(findForward(cp1251, BufferNeedle(u"€"_s, TextEncoding::Windows1251), 0));
  EXPECT_TRUE(findForward(cp1251, BufferNeedle(u"\u039C"_s, TextEncoding::Windows1251), 0));
  const BufferNeedle absent(u"日"_s, TextEncoding::Windows1251);
  EXPECT_FALSE(absent.canMatch());
  EXPECT_EQ(findForward(cp1251, absent, 0), std::nullopt);
  // The '?' an absent character was written as is not the character.
  EXPECT_EQ(findForward(bufferOf(u"日"_s, TextEncoding::Windows1251), absent, 0), std::nullopt);

  const TextBuffer utf8 = bufferOf(u"a\U0001F600b \U00010428"_s, TextEncoding::Utf8);
  EXPECT_EQ(findForward(utf8, BufferNeedle(u"\U0001F600B"_s, TextEncoding::Utf8), 0), (ByteRange{1, 6}));
  // Deseret: capital and small letters beyond the basic plane fold too.
  EXPECT_EQ(findForward(utf8, BufferNeedle(u"\U00010400"_s, TextEncoding::Utf8), 0), (ByteRange{7, 11}));
  // A needle folded for another encoding finds nothing rather than nonsense.
  EXPECT_EQ(findForward(utf8, BufferNeedle(u"a"_s, TextEncoding::Koi8R), 0), std::nullopt);
}

/// Finds forward and backward from every position of the buffer give the first match
/// at or after it and the last before it, of the matches given.
void expectFindsFromEveryPosition(const TextBuffer& buffer, const BufferNeedle& needle,
                                  const std::vector<ByteRange>& matches) {
  for (std::size_t position = 0; position <= buffer.size(); ++position) {
    const auto after = std::find_if(matches.begin(), matches.end(),
                                    [position](const ByteRange& match) { return match.start >= position; });
    const std::optional<ByteRange> forward = after != matches.end() ? std::optional(*after) : std::nullopt;
    const std::optional<ByteRange> backward = after != matches.begin() ? std::optional(*(after - 1)) : std::nullopt;
    ASSERT_EQ(findForward(buffer, needle, position), forward) << position;
    ASSERT_EQ(findBackward(buffer, needle, position), backward) << position;
  }
}

/// How cutIntoPieces edits: so many edits at random columns up to the widest, every
/// so many of them a removal of two characters and the rest inserts.
struct RandomEdits {
  int count;
  std::size_t widestColumn;
  int removeEvery;
};

/// Edits a buffer at random places with the inserts given in turn and removals
/// between them, so that its text lies in many pieces.
void cutIntoPieces(TextBuffer& buffer, const std::vector<QString>& inserts, RandomEdits edits, std::mt19937& random) {
  for (int edit = 0; edit < edits.count; ++edit) {
    const std::size_t line = std::uniform_int_distribution<std::size_t>(0, buffer.lineCount() - 1)(random);
    const std::size_t column = std::uniform_int_distribution<std::size_t>(0, edits.widestColumn)(random);
    const std::size_t at = buffer.positionOf({line, column});
    if (edit % edits.removeEvery == edits.removeEvery - 1) {
      buffer.remove(at, buffer.positionOf({line, column + 2}));
    } else {
      buffer.insert(at, inserts[static_cast<std::size_t>(edit) % inserts.size()]);
    }
  }
}

TEST(BufferSearch, AgreesWithASearchOfTheDecodedTextFromEveryPosition) {
  const QString needles[] = {u"ж"_s, u"ЖУК"_s, u"к\nЖ"_s, u"\n"_s, u"\n\n"_s, u"ё"_s, u"уК ж"_s, u"x"_s,
                             u"\U0001F600"_s, u"Ж\U0001F600"_s};
  std::mt19937 random(1216);
  for (const TextEncoding encoding : kTextEncodings) {
    SCOPED_TRACE(std::string(encodingName(encoding)));
    const TextFileFormat format{encoding, false, LineBreak::Lf};
    TextBuffer buffer(storedOriginalBytes(model::encode(u"жук Жук\nЖУК\n\nёЖ"_s, format) + "\r\nx\r"), format);
    // Edits cut the text into pieces at random characters, some inside words.
    cutIntoPieces(buffer, {u"ЖуК"_s, u"\n"_s, u"ж"_s, u"\U0001F600"_s, u"к\nж"_s}, {12, 9, 4}, random);
    const std::string bytes = model::writtenBytes(buffer);
    for (const QString& text : needles) {
      SCOPED_TRACE(text.toStdString());
      const BufferNeedle needle(text, encoding);
      const std::vector<ByteRange> matches = model::matchesOf(bytes, encoding, text);
      expectFindsFromEveryPosition(buffer, needle, matches);
    }
  }
}

BufferNeedle::ByteCounts byteCountsOf(const std::string& bytes) {
  BufferNeedle::ByteCounts counts{};
  for (const char byte : bytes) {
    ++counts[static_cast<unsigned char>(byte)];
  }
  return counts;
}

TEST(BufferSearch, AnchorsOnTheCharacterRarestInTheText) {
  struct Case {
    const char* name;
    QString sample;
    QString needle;
    std::size_t anchored;
  };
  const Case cases[] = {
      {"CommonFirstLetters", u"оно около окна, ОКОЛО ОКНА"_s, u"окунь"_s, 2},
      {"TieGoesToTheFirst", u"abc"_s, u"жук"_s, 0},
      {"BothCasesCount", u"ЖЖж УУ к"_s, u"жук"_s, 2},
      {"NotAfterALineEnd", u"ооооо"_s, u"о\nщ"_s, 0},
      {"BeforeALineEnd", u"ооооо"_s, u"ощ\nщ"_s, 1},
  };
  for (const TextEncoding encoding : kTextEncodings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::string(encodingName(encoding)));
      const std::string sample = model::encode(c.sample, {encoding, false, LineBreak::Lf});
      const BufferNeedle needle(c.needle, encoding);
      EXPECT_EQ(needle.rarestAnchors(byteCountsOf(sample), sample.size()).character, c.anchored);
    }
  }
}

TEST(BufferSearch, AnchoredOnALaterCharacterAgreesWithASearchOfTheDecodedText) {
  struct Case {
    QString needle;
    bool anchoredLater; ///< on a character after the first, in the whole text
  };
  // "о" and "с" are common here, and in UTF-8 each has a 3-byte form besides its
  // 2-byte cases (U+1C82, U+1C83; "?" in the 8-bit encodings), so the characters
  // after them stand at several offsets into a match.
  const Case cases[] = {
      {u"сон"_s, true},   {u"ОСОЩ"_s, true},   {u"сощ"_s, true}, {u"сощ ж"_s, true},
      {u"ос\nщ"_s, true}, {u"сощ\nо"_s, true}, {u"оо"_s, false}, {u"о"_s, false},
  };
  std::mt19937 random(1218);
  for (const TextEncoding encoding : kTextEncodings) {
    SCOPED_TRACE(std::string(encodingName(encoding)));
    const TextFileFormat format{encoding, false, LineBreak::Lf};
    // Each line twice, so that every needle keeps matches whatever the edits cut.
    const QString lines = u"осот сосна Сон \u1C83\u1C82Щ сощ Ж ооо\nОСОЩ СОЩ\nо\r\nщука сон ос\nщ"_s;
    TextBuffer buffer(storedOriginalBytes(model::encode(lines + u'\n' + lines, format)), format);
    // A piece that ends right after the "\u1C83\u1C82" of "\u1C83\u1C82Щ": the anchor
    // of the match lies in the next piece, further than with the 2-byte forms.
    buffer.replace(buffer.positionOf({0, 17}), buffer.positionOf({0, 18}), u"щ"_s);
    // Edits cut the text into pieces, some inside the words, so that matches cross them.
    cutIntoPieces(buffer,
                  {u"Сощ"_s, u"\n"_s, u"\u1C83\u1C82"_s, u"о"_s, u"\u1C82н"_s, u"щ"_s, u"ос\nщ"_s, u"сон"_s},
                  {30, 12, 5}, random);
    ASSERT_GE(buffer.spanCount(), 10U);
    const std::string bytes = model::writtenBytes(buffer);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.needle.toStdString());
      const BufferNeedle needle(c.needle, encoding);
      EXPECT_EQ(needle.rarestAnchors(byteCountsOf(bytes), bytes.size()).character > 0, c.anchoredLater);
      const std::vector<ByteRange> matches = model::matchesOf(bytes, encoding, c.needle);
      EXPECT_FALSE(matches.empty());
      expectFindsFromEveryPosition(buffer, needle, matches);
    }
  }
}

} // namespace
} // namespace scrivlet
