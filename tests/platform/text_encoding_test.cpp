/*
 * Checks how bytes of a text file are turned into an encoding, a byte-order-mark flag and a usual
 * line end. The code page tables are held against iconv as an independent reference, and
 * detection, forced encodings and line-end voting are checked with tables of byte strings and
 * expected formats. The last test has no written answers: it feeds a file in growing pieces to
 * `ArrivingTextFormat` and demands what the one-shot reader says of the whole file. Random choices
 * there come from a fixed seed, so a failure can be repeated.
 */
#include "platform/code_page.h"
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

/// The character glibc's iconv gives for one byte of a code page, or nothing when
/// iconv has none for it.
std::optional<char32_t> iconvCharacter(const char* codePage, unsigned char byte) {
  // The target encoding comes first, the source second. Naming the byte order (`LE`) keeps iconv
  // from writing a byte-order mark ahead of the character, which would upset the size check below.
  const iconv_t converter = iconv_open("UTF-32LE", codePage);
  // A failed `iconv_open` returns -1 cast to the handle type, not null.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // Records a failure but does not leave the function, so the empty result still has to be
    // returned by hand.
    ADD_FAILURE() << "iconv does not know " << codePage;
    return std::nullopt;
  }
  char in[1] = {static_cast<char>(byte)};
  // Room for two UTF-32 characters: one converted character leaves exactly 4 of the 8 bytes, which
  // tells it apart from none (8 left) or two (0 left). The bytes are unsigned so that values from
  // 0x80 up do not sign-extend when they are joined.
  unsigned char out[8] = {};
  char* inPointer = in;
  auto* outPointer = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1) || outLeft != 4) {
    return std::nullopt;
  }
  // Joins the bytes lowest first. Byte 0xC0 of CP1251 gives 10 04 00 00, so 0x10 | 0x04 << 8 =
  // 0x0410, the letter А.
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(TextEncoding, CodePagesAgreeWithIconvAndEveryByteRoundTrips) {
  struct Case {
    TextEncoding encoding;
    const char* iconvName;
  };
  const Case cases[] = {
      {TextEncoding::Windows1251, "CP1251"},
      {TextEncoding::Koi8R, "KOI8-R"},
      {TextEncoding::Cp866, "CP866"},
  };
  for (const Case& c : cases) {
    const SingleByteCodePage* codePage = singleByteCodePage(c.encoding);
    // Fatal, because the pointer is dereferenced for each byte below.
    ASSERT_NE(codePage, nullptr) << c.iconvName;
    // The counter is wider than a byte: an `unsigned char` would wrap from 255 to 0 and the loop
    // would not end.
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char16_t character = codePage->characterOf(static_cast<unsigned char>(byte));
      // Getting the same byte back for all 256 values also proves that no two bytes of a page
      // share a character; a shared one could map back to only one of them.
      EXPECT_EQ(codePage->byteOf(character), byte) << c.iconvName << " byte " << byte;
      const std::optional<char32_t> expected = iconvCharacter(c.iconvName, static_cast<unsigned char>(byte));
      // The one byte 1251 leaves undefined keeps a character of its own.
      if (c.encoding == TextEncoding::Windows1251 && byte == 0x98) {
        EXPECT_FALSE(expected.has_value());
        EXPECT_EQ(character, 0x0098);
        // iconv has no answer for this byte, so the comparison below would have nothing to
        // dereference.
        continue;
      }
      ASSERT_TRUE(expected.has_value()) << c.iconvName << " byte " << byte;
      EXPECT_EQ(static_cast<char32_t>(character), *expected) << c.iconvName << " byte " << byte;
    }
  }
  // UTF-8 has no single-byte table, and the lookup says so with null; callers must be ready for
  // that.
  EXPECT_EQ(singleByteCodePage(TextEncoding::Utf8), nullptr);
}

TEST(TextEncoding, CharactersAnEncodingLacksHaveNoByte) {
  const SingleByteCodePage& koi8r = *singleByteCodePage(TextEncoding::Koi8R);
  const SingleByteCodePage& cp866 = *singleByteCodePage(TextEncoding::Cp866);
  EXPECT_FALSE(koi8r.byteOf(U'№').has_value()); // 1251 has it, KOI8-R not
  EXPECT_EQ(cp866.byteOf(U'№'), 0xFC);
  EXPECT_FALSE(cp866.byteOf(U'中').has_value());
  // U+1F600 does not fit in 16 bits, though `characterOf` returns a `char16_t`. The lookup has to
  // refuse it rather than cut it down to 0xF600.
  EXPECT_FALSE(koi8r.byteOf(U'😀').has_value());
  // U+2600 comes directly after the U+2500 to U+25FF range, from which CP866 takes its box-drawing
  // and block characters.
  EXPECT_FALSE(cp866.byteOf(0x2600).has_value());
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

struct Detection {
  const char* what;
  std::string bytes;
  TextFileFormat format;
  std::size_t textOffset; ///< where the text starts: after a byte-order mark
};

// The default-made format is Windows-1251 with CR LF line ends. It is also the fallback: ASCII
// with bare LFs and bytes that fail as UTF-8 are both expected to give it.
constexpr TextFileFormat kCp1251{};
constexpr TextFileFormat kUtf8Lf{TextEncoding::Utf8, false, LineBreak::Lf};
constexpr TextFileFormat kUtf8CrLf{TextEncoding::Utf8, false, LineBreak::CrLf};

// KOI8-R bytes are expected to come out as 1251 here: detection decides between UTF-8 and 1251,
// and the other code pages have to be chosen.
TEST(TextEncoding, Utf8NeedsAMarkOrAValidMultiByteCharacter) {
  const std::string bom(kUtf8ByteOrderMark);
  // The malformed rows each break one UTF-8 rule: C0 AF and E0 80 AF spell "/" (U+002F) in too
  // many bytes, ED A0 80 would be the surrogate U+D800, F4 90 80 80 would be U+110000, and D0 96
  // D0 is a whole Ж followed by a lead byte with nothing after it. Where no line end exists, UTF-8
  // without a mark gets LF, but with a mark CR LF.
  const Detection cases[] = {
      {"empty", "", kCp1251, 0},
      {"ASCII", "plain text\nline two\n", kCp1251, 0},
      {"1251 prose", cp1251FromUtf8("Здравствуй, мир!\r\nВторая строка."), kCp1251, 0},
      {"KOI8-R prose", "\xF0\xD2\xC9\xD7\xC5\xD4\x0A", kCp1251, 0},
      {"UTF-8, LF", "Здравствуй\nмир", kUtf8Lf, 0},
      {"UTF-8, CR LF", "Здравствуй\r\nмир", kUtf8CrLf, 0},
      {"UTF-8, CR", "ж\rж", {TextEncoding::Utf8, false, LineBreak::Cr}, 0},
      {"UTF-8 without line ends", "中", kUtf8Lf, 0},
      {"four-byte character", "\xF0\x9F\x98\x80", kUtf8Lf, 0},
      {"mark alone", bom, {TextEncoding::Utf8, true, LineBreak::CrLf}, 3},
      {"mark, ASCII, LF", bom + "ascii\n", {TextEncoding::Utf8, true, LineBreak::Lf}, 3},
      {"mark, CR LF", bom + "мир\r\n", {TextEncoding::Utf8, true, LineBreak::CrLf}, 3},
      // Bytes that are not UTF-8 stay 1251, where every byte comes back unchanged.
      {"mark then a byte UTF-8 lacks", bom + "\xFF", kCp1251, 0},
      {"overlong slash", "a\xC0\xAF", kCp1251, 0},
      {"overlong three bytes", "\xE0\x80\xAF", kCp1251, 0},
      {"surrogate", "\xED\xA0\x80", kCp1251, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kCp1251, 0},
      {"cut at the end", "\xD0\x96\xD0", kCp1251, 0},
      {"continuation first", "\x96", kCp1251, 0},
      {"long UTF-8, then a byte UTF-8 lacks", repeated("Привет, мир! ", 400) + "\xFF", kCp1251, 0},
      // A lone sign tells nothing either way ("«" in UTF-8, "В«" in 1251): valid UTF-8
      // is then UTF-8, which saves back byte for byte whichever it was.
      {"lone sign", "\xC2\xAB", kUtf8Lf, 0},
  };
  for (const Detection& c : cases) {
    const DocumentBytes detected = detectTextFileFormat(c.bytes);
    EXPECT_EQ(detected.format, c.format) << c.what;
    // With a valid mark the text starts at offset 3. When a later byte spoils the UTF-8 reading,
    // the offset is 0 and the mark's three bytes stay in the text.
    EXPECT_EQ(detected.text, std::string_view(c.bytes).substr(c.textOffset)) << c.what;
  }
}

// These inputs are valid UTF-8, so validity cannot decide and the detection must weigh how each
// reading looks. "Т°" in 1251 is D2 B0, which UTF-8 reads as U+04B0 (Ұ) next to a Latin C; "В–" is
// C2 96, the control U+0096. "В«" is C2 AB, a plain « in UTF-8, so that pair alone does not count
// against UTF-8.
TEST(TextEncoding, ValidUtf8IsTakenFor1251OnlyWhenItReadsWorse) {
  struct Case {
    const char* text; ///< as its writer saw it
    std::string bytes;
    TextEncoding encoding;
  };
  const Case cases[] = {
      // Windows-1251 texts that are valid UTF-8, and what UTF-8 would make of them.
      {"Т°C = 20", cp1251FromUtf8("Т°C = 20"), TextEncoding::Windows1251},         // "ҰC": scripts mixed
      {"В«Ы»", cp1251FromUtf8("В«Ы»"), TextEncoding::Windows1251},                 // "«ۻ": a lone Arabic letter
      {"Part В–2", cp1251FromUtf8("Part В–2"), TextEncoding::Windows1251},         // a C1 control
      {"В, no-break space", cp1251FromUtf8("В\u00A02024"), TextEncoding::Windows1251}, // binds nothing
      {"lines, CR LF", cp1251FromUtf8("Т°C = 20\r\nВ«Ы»\r\n"), TextEncoding::Windows1251},
      {"a C1 control after Russian UTF-8", "Привет, мир \xC2\x96 2", TextEncoding::Windows1251},
      {"a C1 control after a long Russian UTF-8 text", repeated("Привет, мир! ", 400) + "\xC2\x96",
       TextEncoding::Windows1251},
      // UTF-8 texts: short, Russian or not, and Latin text whose bytes are those of the
      // 1251 texts above ("В°", "В«", "В" and a no-break space, "В©").
      {"ёж", "ёж", TextEncoding::Utf8},
      {"Да", "Да", TextEncoding::Utf8},
      {"Привет", "Привет", TextEncoding::Utf8},
      {"«Да»", "«Да»", TextEncoding::Utf8},
      {"中", "中", TextEncoding::Utf8},
      {"emoji", "😀", TextEncoding::Utf8},
      {"20 °C", "It is 20 °C", TextEncoding::Utf8},
      {"«quote»", "«quote»", TextEncoding::Utf8},
      {"no-break space", "20\u00A0km", TextEncoding::Utf8},
      {"© 2024", "© 2024", TextEncoding::Utf8},
      {"Arabic", "«مرحبا»", TextEncoding::Utf8},
      // LF line ends tip a text with one oddity (a line that starts with a no-break
      // space) to UTF-8: as 1251 they would be rewritten as CR LF at the next save.
      {"LF lines", "Hello\n\u00A0world\n", TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    // Compares names rather than enum values, so a failure prints something readable.
    EXPECT_EQ(encodingName(detectTextFileFormat(c.bytes).format.encoding), encodingName(c.encoding)) << c.text;
  }
}

TEST(TextEncoding, NoTwoCyrillicLettersOf1251AreUtf8) {
  // Any word of two letters or more keeps 1251 prose from being read as UTF-8.
  for (unsigned first = 0xC0; first <= 0xFF; ++first) {
    // 1251 keeps А to я at 0xC0 to 0xFF. A UTF-8 lead byte must be followed by a byte from 0x80 to
    // 0xBF, so a second letter in this range breaks the sequence whatever the first one is.
    for (unsigned second = 0xC0; second <= 0xFF; ++second) {
      // The three dots give even a four-byte lead enough bytes after it, so the word is refused
      // for its letters and not for being cut short.
      const std::string word = {'a', ' ', static_cast<char>(first), static_cast<char>(second), '.', '.', '.'};
      // Stops at the first bad pair instead of reporting up to 64 × 64 = 4096 of them.
      ASSERT_FALSE(isValidUtf8(word)) << first << " " << second;
    }
  }
}

TEST(TextEncoding, ChosenEncodingReadsEveryByteOrRefusesWhatUtf8Lacks) {
  const std::string bom(kUtf8ByteOrderMark);
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    // Empty means the reader must refuse the bytes, which is expected just for UTF-8 given
    // malformed input; the single-byte encodings accept any byte.
    std::optional<TextFileFormat> format;
    std::size_t textOffset;
  };
  // A forced encoding still has its line end worked out from the text, except 1251, which stays CR
  // LF even for "a\nb". With no line end to go by, KOI8-R falls back to LF and CP866 to CR LF. A
  // mark is stripped for UTF-8 only; for 1251 and CP866 its bytes are ordinary characters.
  const Case cases[] = {
      {"1251 is always CR LF", "a\nb", TextEncoding::Windows1251, kCp1251, 0},
      {"1251 keeps a mark as text", bom + "a", TextEncoding::Windows1251, kCp1251, 0},
      {"KOI8-R, LF", "\xF0\xD2\x0A", TextEncoding::Koi8R, TextFileFormat{TextEncoding::Koi8R, false, LineBreak::Lf}, 0},
      {"KOI8-R, no line end", "\xF0", TextEncoding::Koi8R, TextFileFormat{TextEncoding::Koi8R, false, LineBreak::Lf},
       0},
      {"CP866, no line end", "\x8F", TextEncoding::Cp866, TextFileFormat{TextEncoding::Cp866, false, LineBreak::CrLf},
       0},
      {"CP866, LF", "\x8F\n", TextEncoding::Cp866, TextFileFormat{TextEncoding::Cp866, false, LineBreak::Lf}, 0},
      {"CP866 keeps a mark as text", bom, TextEncoding::Cp866,
       TextFileFormat{TextEncoding::Cp866, false, LineBreak::CrLf}, 0},
      {"UTF-8 of ASCII", "a\r\nb", TextEncoding::Utf8, kUtf8CrLf, 0},
      {"UTF-8 with a mark", bom + "a", TextEncoding::Utf8, TextFileFormat{TextEncoding::Utf8, true, LineBreak::CrLf},
       3},
      {"UTF-8 refuses 1251 prose", cp1251FromUtf8("Привет"), TextEncoding::Utf8, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<DocumentBytes> read = readTextFileAs(c.bytes, c.encoding);
    // Fatal on a mismatch, so that `c.format` surely holds a value when it is dereferenced below.
    ASSERT_EQ(read.has_value(), c.format.has_value()) << c.what;
    if (read) {
      EXPECT_EQ(read->format, *c.format) << c.what;
      EXPECT_EQ(read->text, std::string_view(c.bytes).substr(c.textOffset)) << c.what;
    }
  }
}

TEST(TextEncoding, UsualLineEndIsTheMostCommonAndATieGoesToTheFirst) {
  struct Case {
    const char* what;
    std::string text;
    LineBreak usual;
  };
  // CR LF counts once, as itself, and not also as a CR and an LF. "\r\r\n\r\n" is one CR and two
  // CR LF, so CR LF wins; "\n\r\r\n\r" is LF, CR, CR LF, CR, so CR wins by two to one each.
  const Case cases[] = {
      {"more LF than CR LF", "a\r\nb\nc\nd", LineBreak::Lf},
      {"more CR than LF", "a\nb\rc\rd", LineBreak::Cr},
      {"more CR LF than lone CR", "\r\r\n\r\n", LineBreak::CrLf},
      {"tie, CR LF first", "a\r\nb\nc", LineBreak::CrLf},
      {"tie, LF first", "a\nb\r\nc\rd", LineBreak::Lf},
      {"tie, CR first", "a\rb\r\n", LineBreak::Cr},
      {"CR then LF are two line ends", "\n\r\r\n\r", LineBreak::Cr},
  };
  for (const Case& c : cases) {
    // A Russian word first: the detection takes the bytes for UTF-8 by it alone.
    EXPECT_EQ(detectTextFileFormat("ёж " + c.text).format.lineBreak, c.usual) << "UTF-8, " << c.what;
    // Dereferenced unchecked, as a single-byte encoding reads any bytes.
    EXPECT_EQ(readTextFileAs(c.text, TextEncoding::Koi8R)->format.lineBreak, c.usual) << "KOI8-R, " << c.what;
    EXPECT_EQ(readTextFileAs(c.text, TextEncoding::Cp866)->format.lineBreak, c.usual) << "CP866, " << c.what;
    // Without the Russian word the text is plain ASCII and so taken for 1251, whose line end is CR
    // LF whatever the text holds.
    EXPECT_EQ(detectTextFileFormat(c.text).format.lineBreak, LineBreak::CrLf) << "1251, " << c.what;
  }
}

/// Lines of Russian prose in UTF-8, enough for the detection to settle on UTF-8 in
/// their first few kilobytes.
std::string utf8Prose(int lines, std::string_view lineEnd) {
  std::string text;
  for (int line = 0; line < lines; ++line) {
    text += "Съешь же ещё этих мягких французских булок, да выпей чаю.";
    text += lineEnd;
  }
  return text;
}

// The order of calls is construct with the head, `follow` with ever longer prefixes, then `finish`
// with the whole. An early verdict must be open to change: a head of pure Russian UTF-8 points to
// UTF-8, yet one stray E0 later makes the whole file 1251.
TEST(ArrivingTextFormat, TellsWhatTheWholeFileTellsHoweverItsPartsArrive) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each line is 103 bytes plus its line end, so this is 200 × 104 = 20,800 bytes, far more than
  // the 3000 that can arrive in one step below.
  const std::string prose = utf8Prose(200, "\n");
  const Case cases[] = {
      {"UTF-8 throughout", prose + utf8Prose(100, "\n")},
      {"UTF-8, then a byte that is not", prose + "конец \xE0\xE1 1251\n" + utf8Prose(10, "\n")},
      {"UTF-8, then a C1 control", prose + "\xC2\x85" + utf8Prose(10, "\n")},
      {"UTF-8 with a mark, then a C1 control", std::string(kUtf8ByteOrderMark) + prose + "\xC2\x85\n"},
      {"UTF-8 with a mark, then more LF than CR LF", std::string(kUtf8ByteOrderMark) + utf8Prose(100, "\r\n") + utf8Prose(150, "\n")},
      {"UTF-8, CR LF cut anywhere", utf8Prose(150, "\r\n") + utf8Prose(100, "\r") + utf8Prose(60, "\n")},
      {"UTF-8, a character cut at the very end", prose + "\xD0"},
      {"plain ASCII, then UTF-8", std::string(4000, 'a') + "\n" + prose},
      {"few Russian letters, then many", "ёж\nab\n" + prose},
      {"Windows-1251 throughout", std::string(3000, '\xE0') + "\r\n" + std::string(3000, '\xE1') + "\n\r"},
      {"no line end at all", std::string(5000, 'x') + "ёж"},
  };
  // The empty choice means that no encoding was picked and the bytes have to decide.
  const std::optional<TextEncoding> choices[] = {std::nullopt, TextEncoding::Windows1251, TextEncoding::Utf8,
                                                 TextEncoding::Koi8R, TextEncoding::Cp866};
  std::mt19937 random(23);
  for (const Case& c : cases) {
    const std::string_view whole = c.bytes;
    // Heads end after a line end, as a file's head is cut.
    std::vector<std::size_t> headEnds;
    for (std::size_t at = 0; at < whole.size(); ++at) {
      if (whole[at] == '\n' || whole[at] == '\r') {
        // In a CR LF both the CR and the LF add an entry, so a head may also end between the two.
        headEnds.push_back(at + 1);
      }
    }
    // The file without line ends would leave the list empty, and `random() % headEnds.size()`
    // would then divide by zero.
    if (headEnds.empty()) {
      headEnds.push_back(whole.size() / 2);
    }
    for (const std::optional<TextEncoding> chosen : choices) {
      const TextFileFormat expected = readTextFileInFirstOf(whole, {chosen}).format;
      for (int trial = 0; trial < 20; ++trial) {
        const std::string_view head = whole.substr(0, headEnds[random() % headEnds.size()]);
        ArrivingTextFormat format(head, chosen);
        // The head's own verdict must equal a one-shot read of the head alone, whatever the rest
        // of the file brings.
        ASSERT_EQ(format.headFormat(), readTextFileInFirstOf(head, {chosen}).format) << c.what;
        for (std::size_t arrived = head.size(); arrived < whole.size();) {
          // Each step adds 1 to 3000 bytes, so the loop moves on and the clamp ends it at the
          // file's size. A head that is already the whole file skips it, and `finish` comes
          // straight after construction.
          arrived = std::min(whole.size(), arrived + 1 + random() % 3000);
          // Passes all the text so far from its first byte, not just the new part.
          format.follow(whole.substr(0, arrived));
        }
        // Only here is the end known: a lone D0 in last place could until now be half of a
        // character still arriving, and now makes the bytes invalid UTF-8.
        const TextFileFormat told = format.finish(whole);
        EXPECT_EQ(told, expected) << c.what << ", chosen "
                                  << (chosen ? encodingName(*chosen) : std::string_view("none")) << ", head of "
                                  << head.size() << " bytes";
      }
    }
  }
}

} // namespace
} // namespace scrivlet
