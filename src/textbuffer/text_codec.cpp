/*
 * Turns UTF-16 text into a document's bytes and back, translating line ends on the way. Both
 * directions ask singleByteCodePage for a table, and a null result means UTF-8. encodeText then
 * sends each character through appendUtf8 or byteOf; decodeText fills a string and hands it to
 * foldLineEnds last. No state is kept between calls.
 */
#include "textbuffer/text_codec.h"

namespace scrivlet {
namespace {

constexpr char kReplacement = '?';

/// Folds every line end of decoded text into one '\n', in place.
} // namespace

void appendUtf8(char32_t character, std::string& bytes) {
  if (character < 0x80) {
    bytes += static_cast<char>(character);
  } else if (character < 0x800) {
    // U+0433 gives 0xC0 | 0x10 and 0x80 | 0x33, the bytes D0 B3.
    bytes += static_cast<char>(0xC0 | (character >> 6));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    bytes += static_cast<char>(0xE0 | (character >> 12));
    bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (character >> 18));
    bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (character & 0x3F));
  }
}

std::string_view lineBreakBytes(LineBreak lineBreak) {
  switch (lineBreak) {
  case LineBreak::CrLf:
    return "\r\n";
  case LineBreak::Lf:
    return "\n";
  case LineBreak::Cr:
    return "\r";
  }
  // Reached when the value matches no case; CR LF is the fallback.
  return "\r\n";
}

std::string encodeText(QStringView text, const TextFileFormat& format) {
  const SingleByteCodePage* const codePage = singleByteCodePage(format.encoding);
  const std::string_view lineBreak = lineBreakBytes(format.lineBreak);
  std::string bytes;
  // Room for the most the text can take (a unit as a whole line end, or as three
  // bytes of UTF-8), so that the bytes never move: a text may be a secret.
  bytes.reserve(static_cast<std::size_t>(text.size()) * (codePage != nullptr ? lineBreak.size() : 3));
  for (qsizetype at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at].unicode();
    if (unit == u'\r' || unit == u'\n') {
      bytes += lineBreak;
      // Without this skip "\r\n" would be written as two line ends.
      if (unit == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
        ++at;
      }
      continue;
    }
    char32_t character = unit;
    if (QChar::isSurrogate(unit)) {
      // The bound is tested before the next unit is read, so a high surrogate at the very end
      // counts as unpaired.
      const bool pairs = QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate();
      if (!pairs) {
        bytes += kReplacement;
        continue;
      }
      // Two units become one character: four bytes of UTF-8, within the six reserved for them.
      character = QChar::surrogateToUcs4(unit, text[at + 1].unicode());
      ++at;
    }
    if (codePage == nullptr) {
      appendUtf8(character, bytes);
      continue;
    }
    const std::optional<unsigned char> byte = codePage->byteOf(character);
    bytes += byte ? static_cast<char>(*byte) : kReplacement;
  }
  return bytes;
}

void foldLineEnds(QString& text) {
  if (!text.contains(u'\r')) {
    return;
  }
  // data() detaches a shared string, which is why text without '\r' returns earlier.
  QChar* const begin = text.data();
  const QChar* const end = begin + text.size();
  // Writing never overtakes reading, as each step reads one or two units and writes one: "a\r\nb"
  // shrinks from 4 units to 3.
  QChar* out = begin;
  for (const QChar* in = begin; in != end; ++in) {
    if (*in != u'\r') {
      *out++ = *in;
      continue;
    }
    *out++ = u'\n';
    if (in + 1 != end && in[1] == u'\n') {
      ++in;
    }
  }
  text.truncate(out - begin);
}

QString decodeText(std::string_view bytes, TextEncoding encoding) {
  const SingleByteCodePage* const codePage = singleByteCodePage(encoding);
  QString text;
  if (codePage == nullptr) {
    text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  } else {
    // One unit per byte, so the final size is known before the loop.
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char byte : bytes) {
      *out++ = QChar(codePage->characterOf(static_cast<unsigned char>(byte)));
    }
  }
  foldLineEnds(text);
  return text;
}

} // namespace scrivlet
