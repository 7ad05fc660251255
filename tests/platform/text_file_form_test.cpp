#include "platform/text_file_form.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivlet {
namespace {

TEST(TextFileForm, SaveAsNameGetsTxtUnlessItEndsInExactlyTxt) {
  struct Case {
    const char* chosen;
    const char* written;
  };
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
  for (const Case c : {Case{1000, 0, false}, Case{1001, 0, true}, Case{600, 100, false}, Case{600, 101, true},
                       Case{0, 250, false}, Case{0, 251, true}}) {
    EXPECT_EQ(exceedsDocumentCapacity(c.bytes, c.lines), c.exceeds) << c.bytes << " bytes, " << c.lines << " lines";
  }
  assumeAvailableMemoryForTests(std::nullopt);
}

} // namespace
} // namespace scrivlet
