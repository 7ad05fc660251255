// Fuzzes the text buffer against its plain string model (tests/textbuffer/buffer_model.h):
// the input chooses a format and original bytes, then a sequence of inserts, deletes,
// replaces, moves, undo, redo and ends of typing runs; after every step the two must agree in the bytes
// written, every line and the undo state. At the end, where the text's characters are
// whole, find must list the same matches of a few needles as the model's search.
//
// Input: one byte of format (encoding, line end, byte-order mark), one of original
// length and that many original bytes, then steps. A step is a byte of kind followed
// by its arguments: positions in two bytes, insert texts as a length and one byte per
// character, picked from a small alphabet of Cyrillic, line ends and characters the
// 8-bit encodings lack.

#include "buffer_model.h"
#include "textbuffer/buffer_search.h"
#include "textbuffer/text_buffer.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace scrivlet;

enum class SearchWay { Forward, Backward };

class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool atEnd() const { return m_next == m_size; }
  std::uint8_t byte() { return m_next < m_size ? m_data[m_next++] : 0; }
  std::size_t position() { return static_cast<std::size_t>(byte()) << 8 | byte(); }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_next = 0;
};

QString textFrom(Input& input) {
  static const char16_t* const alphabet[] = {u"а", u"Я", u"ё", u"Ё", u"x", u" ", u"\n", u"\r", u"\r\n", u"€",
                                             u"日", u"\U0001F600", u"\u2029", u"\t"};
  QString text;
  const std::size_t length = input.byte() % 8;
  for (std::size_t i = 0; i < length; ++i) {
    text += QString::fromUtf16(alphabet[input.byte() % std::size(alphabet)]);
  }
  return text;
}

void check(const TextBuffer& buffer, const model::BufferModel& model, std::size_t step) {
  const std::string disagreement = model::disagreement(buffer, model);
  if (!disagreement.empty()) {
    std::fprintf(stderr, "step %zu: %s\n", step, disagreement.c_str());
    std::abort();
  }
}

/// Every match find gives, forward from the start and backward from the end.
std::vector<ByteRange> matchesFound(const TextBuffer& buffer, const BufferNeedle& needle, SearchWay way) {
  std::vector<ByteRange> matches;
  if (way == SearchWay::Forward) {
    for (auto match = findForward(buffer, needle, 0); match; match = findForward(buffer, needle, match->start + 1)) {
      matches.push_back(*match);
    }
    return matches;
  }
  for (auto match = findBackward(buffer, needle, buffer.size()); match;
       match = findBackward(buffer, needle, match->start)) {
    matches.insert(matches.begin(), *match);
  }
  return matches;
}

void checkFind(const TextBuffer& buffer, const model::BufferModel& model) {
  if (model.format.encoding == TextEncoding::Utf8 && !isValidUtf8(model.bytes)) {
    return;
  }
  // "оЯ" may be anchored on its second letter, after the 2- or 3-byte forms of "о".
  for (const QString& text : {QStringLiteral("я"), QStringLiteral("Ё\n"), QStringLiteral("x "), QStringLiteral("\r\n"),
                              QStringLiteral("€Я"), QStringLiteral("\U0001F600"), QStringLiteral("оЯ")}) {
    const BufferNeedle needle(text, model.format.encoding);
    const std::vector<ByteRange> expected = model::matchesOf(model.bytes, model.format.encoding, text);
    if (matchesFound(buffer, needle, SearchWay::Forward) != expected ||
        matchesFound(buffer, needle, SearchWay::Backward) != expected) {
      std::fprintf(stderr, "find disagrees on needle %s\n", text.toStdString().c_str());
      std::abort();
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t formatByte = input.byte();
  TextFileFormat format;
  format.encoding = kTextEncodings[formatByte % 4];
  format.lineBreak = static_cast<LineBreak>(formatByte / 4 % 3);
  format.byteOrderMark = format.encoding == TextEncoding::Utf8 && formatByte / 12 % 2 == 1;
  std::string original;
  for (std::size_t length = input.byte(); length > 0 && !input.atEnd(); --length) {
    original += static_cast<char>(input.byte());
  }
  const std::string file = (format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string()) + original;
  TextBuffer buffer(storedOriginalBytes(file), format);
  // Part of the index built a slice at a time, the rest by the first query.
  buffer.indexSome(original.size() / 2);
  model::BufferModel model{format, original, {}, {}, {}};
  check(buffer, model, 0);
  for (std::size_t step = 1; !input.atEnd(); ++step) {
    switch (input.byte() % 8) {
    case 0:
    case 1: {
      const std::size_t position = input.position();
      const EditOrigin origin = input.byte() % 2 == 0 ? EditOrigin::Typing : EditOrigin::Command;
      const QString text = textFrom(input);
      buffer.insert(position, text, origin);
      model.insert(position, text, origin);
      break;
    }
    case 2: {
      const std::size_t from = input.position();
      const std::size_t length = input.byte();
      buffer.remove(from, from + length);
      model.remove(from, from + length);
      break;
    }
    case 3:
      buffer.undo();
      model.undo();
      break;
    case 4:
      buffer.redo();
      model.redo();
      break;
    case 5:
      buffer.endTypingRun();
      model.typingEnd.reset();
      break;
    case 6: {
      const std::size_t from = input.position();
      const std::size_t length = input.byte();
      const EditOrigin origin = input.byte() % 2 == 0 ? EditOrigin::Typing : EditOrigin::Command;
      const QString text = textFrom(input);
      buffer.replace(from, from + length, text, origin);
      model.replace(from, from + length, text, origin);
      break;
    }
    case 7: {
      const std::size_t from = input.position();
      const std::size_t length = input.byte();
      const std::size_t destination = input.position();
      buffer.move(from, from + length, destination);
      model.move(from, from + length, destination);
      break;
    }
    }
    check(buffer, model, step);
  }
  checkFind(buffer, model);
  return 0;
}
