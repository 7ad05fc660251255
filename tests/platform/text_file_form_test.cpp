/*
 * Checks the file-name extension added on saving, the counting of text lines, and the limit on a
 * document's size. Line counts are taken both in one call and through a `TextLineCounter` fed in
 * parts, and the two must agree wherever the cuts fall. The size limit is tested against a
 * pretended amount of free memory, which is set and then cleared within the one test.
 */
#include "platform/text_file_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

TEST(TextFileForm, SaveAsNameGetsTxtUnlessItEndsInExactlyTxt) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  // The extension is added, not swapped, and its case matters: "letter.TXT" becomes
  // "letter.TXT.txt". A dot in a folder name such as "v1.2" plays no part, and a name whose bytes
  // are not valid UTF-8 must come through unchanged.
  const Case cases[] = {
      {"/home/u/letter", "/home/u/letter.txt"},
      {"/home/u/letter.txt", "/home/u/letter.txt"},
      {"/home/u/letter.TXT", "/home/u/letter.TXT.txt"},
      {"/home/u/letter.Txt", "/home/u/letter.Txt.txt"},
      {"/home/u/letter.zek5", "/home/u/letter.zek5.txt"},
      {"/home/u/letter.", "/home/u/letter..txt"},
      {"/home/u/v1.2/letter", "/home/u/v1.2/letter.txt"},
      {"/home/u/\xEF\xE8\xF1\xFC\xEC\xEE.txt", "/home/u/\xEF\xE8\xF1\xFC\xEC\xEE.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withTextExtension(c.chosen), c.written) << c.chosen;
  }
}

TEST(TextFileForm, EveryLineEndMakesOneLine) {
  struct Case {
    std::string bytes;
    std::size_t lines;
  };
  // The count is line ends plus one, so empty text has one line and "a\r" has two. "\r\r\n" is a
  // CR and a CR LF, hence 3. The text with a zero byte is built with its length, since the literal
  // alone would end at that byte.
  const Case cases[] = {
      {"", 1},           {"one", 1},      {"a\r\nb", 2},        {"a\nb\rc\r\nd", 4},
      {"\r\r\n", 3},     {"\n\n\n", 4},   {"a\r", 2},           {std::string("a\0b", 3), 1},
      {"\r\r", 3},       {"\r\n\r", 3},   {"\n\r\n\r", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countTextLines(c.bytes), c.lines) << c.bytes;
    // Arriving in parts, split anywhere (between a CR and its LF too), and in one
    // part a byte, the text has the same lines.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      TextLineCounter counter;
      counter.count(std::string_view(c.bytes).substr(0, split));
      // For "a\r\nb" split after the CR, the counter must remember the CR from the first call, or
      // the LF would make a third line. Splits at 0 and at the full size also feed it an empty
      // part, which must change nothing.
      counter.count(std::string_view(c.bytes).substr(split));
      EXPECT_EQ(counter.lines(), c.lines) << c.bytes << " split at " << split;
    }
    TextLineCounter byteByByte;
    for (const char byte : c.bytes) {
      byteByByte.count(std::string_view(&byte, 1));
    }
    EXPECT_EQ(byteByByte.lines(), c.lines) << c.bytes;
  }
}

TEST(TextFileForm, LongTextsHaveTheLinesOfTheirLineEnds) {
  // One more line than line ends: every LF, and every CR that no LF follows.
  const auto linesOf = [](std::string_view bytes) {
    std::size_t lines = 1;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // The end-of-text test comes first, so the byte after a final CR is not read.
      const bool lineEnd = bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'));
      lines += lineEnd ? 1U : 0U;
    }
    return lines;
  };
  // In the third text the last CR joins the LF: 4998 lone CRs and one CR LF make 4999 line ends,
  // so 5000 lines.
  std::vector<std::string> texts = {std::string(5000, '\n'), std::string(5000, '\r'), std::string(4999, '\r') + "\n"};
  std::string crLfs;
  for (int line = 0; line < 3000; ++line) {
    crLfs += "\r\n";
  }
  texts.push_back(crLfs);
  std::mt19937 random(5);
  for (int text = 0; text < 20; ++text) {
    std::string bytes(random() % 3000, 'a');
    for (char& byte : bytes) {
      // Picks evenly from four bytes, so CRs, LFs and their pairs come up often; 0xE0 adds a byte
      // that is negative where `char` is signed.
      byte = "a\r\n\xE0"[random() % 4];
    }
    texts.push_back(bytes);
  }
  for (const std::string& bytes : texts) {
    EXPECT_EQ(countTextLines(bytes), linesOf(bytes)) << bytes.size() << " bytes";
    // In parts of every length, cut at every place (between a CR and its LF too).
    TextLineCounter counter;
    // Part lengths run 1, 2, up to 37 and then start again at 1. `at` moves by the old length
    // before `part` changes, so no byte is skipped or counted twice, and `substr` shortens the
    // last part.
    for (std::size_t at = 0, part = 1; at < bytes.size(); at += part, part = part % 37 + 1) {
      counter.count(std::string_view(bytes).substr(at, part));
    }
    EXPECT_EQ(counter.lines(), linesOf(bytes)) << bytes.size() << " bytes in parts";
  }
}

TEST(TextFileForm, ADocumentMayTakeHalfOfTheAvailableMemoryInBytesAndLines) {
  // The system's own figure: some memory is available wherever the tests run.
  EXPECT_GT(documentCapacity(), 0U);
  assumeAvailableMemoryForTests(2000);
  EXPECT_EQ(documentCapacity(), 1000U);
  struct Case {
    std::uint64_t bytes;
    std::size_t lines;
    bool exceeds;
  };
  // With a capacity of 1000, the figures fit a charge of 4 bytes a line: 600 + 4 × 100 = 1000 and
  // 4 × 250 = 1000 still fit, and one line more exceeds. Reaching the limit exactly is allowed.
  for (const Case c : {Case{1000, 0, false}, Case{1001, 0, true}, Case{600, 100, false}, Case{600, 101, true},
                       Case{0, 250, false}, Case{0, 251, true}}) {
    EXPECT_EQ(exceedsDocumentCapacity(c.bytes, c.lines), c.exceeds) << c.bytes << " bytes, " << c.lines << " lines";
  }
  // Returns to the system's own figure for later tests. The checks above are non-fatal, so this
  // line is reached even when one fails.
  assumeAvailableMemoryForTests(std::nullopt);
}

} // namespace
} // namespace scrivlet
