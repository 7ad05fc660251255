// The line index: lines of every kind of line end, whole and built a slice at a time,
// and the break list's chunks.

#include "textbuffer/line_breaks.h"
#include "textbuffer/text_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<QString> lines;
  std::vector<std::size_t> starts;
};

const std::vector<LineCase> kLineCases = {
    {"Empty", "", {u""_s}, {0}},
    {"CrLf", "ab\r\ncd\r\n", {u"ab"_s, u"cd"_s, u""_s}, {0, 4, 8}},
    {"Lf", "ab\ncd", {u"ab"_s, u"cd"_s}, {0, 3}},
    {"Cr", "ab\rcd\r", {u"ab"_s, u"cd"_s, u""_s}, {0, 3, 6}},
    {"Mixed", "a\r\n\nb\r\rc\n\r", {u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s, u""_s, u""_s}, {0, 3, 4, 6, 7, 9, 10}},
    {"NoFinalLineEnd", "one\r\ntwo", {u"one"_s, u"two"_s}, {0, 5}},
    {"OnlyLineEnds", "\r\n\r\n", {u""_s, u""_s, u""_s}, {0, 2, 4}},
    {"LfCrIsTwoEnds", "\n\r", {u""_s, u""_s, u""_s}, {0, 1, 2}},
};

void expectLines(const TextBuffer& buffer, const LineCase& lineCase) {
  ASSERT_EQ(buffer.lineCount(), lineCase.lines.size());
  for (std::size_t line = 0; line < lineCase.lines.size(); ++line) {
    EXPECT_EQ(buffer.lineStart(line), lineCase.starts[line]) << line;
    EXPECT_EQ(buffer.lineText(line), lineCase.lines[line]) << line;
    EXPECT_EQ(buffer.lineOf(lineCase.starts[line]), line) << line;
  }
  EXPECT_EQ(buffer.lineStart(lineCase.lines.size()), lineCase.bytes.size());
}

TEST(LineIndex, LinesOfEveryKindOfLineEnd) {
  for (const LineCase& lineCase : kLineCases) {
    SCOPED_TRACE(lineCase.name);
    const TextBuffer buffer(storedOriginalBytes(lineCase.bytes), TextFileFormat{});
    expectLines(buffer, lineCase);
  }
}

TEST(LineIndex, SlicesOfAnySizeGiveTheSameLines) {
  // A CR LF split between two slices is one line end.
  for (const LineCase& lineCase : kLineCases) {
    for (const std::size_t budget : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(lineCase.name) + " by " + std::to_string(budget));
      TextBuffer buffer(storedOriginalBytes(lineCase.bytes), TextFileFormat{});
      std::size_t slices = 0;
      while (!buffer.indexSome(budget)) {
        ++slices;
      }
      EXPECT_LE(slices, lineCase.bytes.size() / budget + 1);
      expectLines(buffer, lineCase);
    }
  }
}

/// The bytes of a file arriving a part at a time, as while it is being read.
class ArrivingBytes final : public OriginalBytes {
public:
  explicit ArrivingBytes(std::string all) : m_all(std::move(all)) {}
  std::string_view bytes() const override { return std::string_view(m_all).substr(0, m_arrived); }
  bool isComplete() const override { return m_complete; }
  void arrive(std::size_t count) { m_arrived = std::min(m_all.size(), m_arrived + count); }
  void complete() { m_complete = true; }
  bool allArrived() const { return m_arrived == m_all.size(); }

private:
  std::string m_all;
  std::size_t m_arrived = 0;
  bool m_complete = false;
};

TEST(LineIndex, BytesArrivingInPartsGiveTheSameLines) {
  // A CR LF split between two parts is one line end; a CR at the end of what has
  // arrived is no line end until the next byte says so; the lines found so far are
  // lines of the whole; the index is complete only once the file is.
  for (const LineCase& lineCase : kLineCases) {
    for (const std::size_t part : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(lineCase.name) + " by " + std::to_string(part));
      const auto arriving = std::make_shared<ArrivingBytes>(lineCase.bytes);
      TextBuffer buffer(arriving, TextFileFormat{});
      while (!arriving->allArrived()) {
        arriving->arrive(part);
        buffer.takeArrivedBytes();
        EXPECT_FALSE(buffer.indexSome(part));
        for (std::size_t line = 0; line <= buffer.indexedLineBreaks(); ++line) {
          EXPECT_EQ(buffer.lineStart(line), lineCase.starts[line]) << line;
        }
      }
      arriving->complete();
      while (!buffer.indexSome(part)) {
      }
      expectLines(buffer, lineCase);
    }
  }
}

TEST(LineIndex, AByteOrderMarkArrivingInPartsIsNoText) {
  const std::string file = std::string(kUtf8ByteOrderMark) + "ab\ncd";
  const TextFileFormat utf8{TextEncoding::Utf8, true, LineBreak::Lf};
  const auto arriving = std::make_shared<ArrivingBytes>(file);
  TextBuffer buffer(arriving, utf8);
  for (std::size_t arrived = 1; arrived <= file.size(); ++arrived) {
    arriving->arrive(1);
    buffer.takeArrivedBytes();
    EXPECT_EQ(buffer.size(), arrived - std::min(arrived, kUtf8ByteOrderMark.size())) << arrived;
  }
  arriving->complete();
  EXPECT_TRUE(buffer.indexSome(file.size()));
  EXPECT_EQ(buffer.lineCount(), 2U);
  EXPECT_EQ(buffer.lineText(1), u"cd"_s);
}

TEST(LineIndex, PositionInsideCrLfIsOnTheLineItEnds) {
  const TextBuffer buffer(storedOriginalBytes("ab\r\ncd"), TextFileFormat{});
  EXPECT_EQ(buffer.lineOf(2), 0U);
  EXPECT_EQ(buffer.lineOf(3), 0U);
  EXPECT_EQ(buffer.lineOf(4), 1U);
  EXPECT_EQ(buffer.lineEnd(0), 2U);
  EXPECT_EQ(buffer.lineOf(100), 1U);
}

TEST(LineIndex, LongRunsWithoutLineEndsAndTabsBesideThem) {
  // Runs of eight bytes without a line end are skipped whole; tabs and other low
  // bytes make the scan look closer without breaking a line.
  std::string bytes(61, 'x');
  bytes[5] = '\t';
  bytes[17] = '\n';
  bytes[40] = '\r';
  bytes[41] = '\n';
  bytes[59] = '\x0D';
  const TextBuffer buffer(storedOriginalBytes(bytes), TextFileFormat{});
  EXPECT_EQ(buffer.lineCount(), 4U);
  EXPECT_EQ(buffer.lineStart(1), 18U);
  EXPECT_EQ(buffer.lineStart(2), 42U);
  EXPECT_EQ(buffer.lineStart(3), 60U);
}

TEST(BreakPositions, CountsAndRanksAcrossChunksAndBeyondFourGibibytes) {
  BreakPositions breaks;
  std::vector<std::size_t> positions;
  // More positions than one chunk holds, then a jump past what 32 bits reach.
  for (std::size_t i = 0; i < 70000; ++i) {
    positions.push_back(i * 3 + 1);
  }
  const std::size_t far = (std::size_t{1} << 32) + 12345;
  for (std::size_t i = 0; i < 5; ++i) {
    positions.push_back(far + i * (std::size_t{1} << 31));
  }
  for (const std::size_t position : positions) {
    breaks.append(position);
  }
  ASSERT_EQ(breaks.size(), positions.size());
  for (std::size_t index = 0; index < positions.size(); index += 997) {
    EXPECT_EQ(breaks.at(index), positions[index]) << index;
  }
  for (std::size_t index = positions.size() - 6; index < positions.size(); ++index) {
    EXPECT_EQ(breaks.at(index), positions[index]) << index;
    EXPECT_EQ(breaks.countBelow(positions[index]), index);
    EXPECT_EQ(breaks.countBelow(positions[index] + 1), index + 1);
  }
  EXPECT_EQ(breaks.countBelow(0), 0U);
  EXPECT_EQ(breaks.countBelow(65536 * 3 + 1), 65536U);
  EXPECT_EQ(breaks.countBelow(65536 * 3 + 2), 65537U);
  EXPECT_EQ(breaks.countBelow(far), 70000U);
  EXPECT_EQ(breaks.countBelow(std::size_t{1} << 40), positions.size());
}

} // namespace
} // namespace scrivlet
